#pragma once
// The gray level of a colour pixel as the bitmap's gray conversion defines it: 0.3 red + 0.59
// green + 0.11 blue, each product and the sum (red, green, blue) in double precision, truncated.

#include <array>
#include <cstdint>
#include <vector>

namespace imaging_detail {

struct GrayProducts {
  std::array<double, 256> red{}, green{}, blue{};
};

inline constexpr GrayProducts kGrayProducts = [] {
  GrayProducts p;
  for (int i = 0; i < 256; ++i) {
    p.red[i] = 0.3 * i;
    p.green[i] = 0.59 * i;
    p.blue[i] = 0.11 * i;
  }
  return p;
}();

// The exact sum is hundredths / 100 with hundredths = 30 r + 59 g + 11 b. Where that has a
// fraction, it is at least 0.01 away from a whole number, far beyond the double sum's error of a
// few units in 1e-13, so both truncate alike and the integer division is the answer. Where it is
// a whole number the double sum may fall just below it, so that case takes the double sum itself.
inline std::uint8_t grayLevel(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const unsigned hundredths = 30u * r + 59u * g + 11u * b;
  if (hundredths % 100 != 0) return static_cast<std::uint8_t>(hundredths / 100);
  return static_cast<std::uint8_t>(kGrayProducts.red[r] + kGrayProducts.green[g] + kGrayProducts.blue[b]);
}

// The palette of an 8-bit gray image: entry i is (i, i, i) with a zero fourth byte.
inline std::vector<std::uint8_t> grayPalette() {
  std::vector<std::uint8_t> palette(1024, 0);
  for (std::size_t i = 0; i < 256; ++i)
    palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = static_cast<std::uint8_t>(i);
  return palette;
}

}  // namespace imaging_detail
