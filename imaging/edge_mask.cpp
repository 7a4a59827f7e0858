#include <algorithm>
#include <cstdlib>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/gray_level.h"

namespace {

// One row of gray levels from a row of colour pixels (blue, green, red order in memory).
void grayRow(const std::uint8_t* src, std::size_t bytesPerPixel, std::int32_t width, std::uint8_t* dst) {
  for (std::int32_t x = 0; x < width; ++x, src += bytesPerPixel)
    dst[x] = imaging_detail::grayLevel(src[2], src[1], src[0]);
}

// One output row of the mask from three gray rows: the row below (`low`), the row itself
// (`mid`) and the row above (`top`), in stored order. The Sobel sums are whole numbers, so the
// float sums, absolute values and rounding of the plain filter come to the integer magnitudes
// here; the larger of the two, capped at 255, is then compared with the threshold. Output pixel
// c lies over input column c + 1.
void maskRow(const std::uint8_t* low, const std::uint8_t* mid, const std::uint8_t* top, std::int32_t outWidth,
             int threshold, std::uint8_t* out) {
  for (std::int32_t c = 0; c < outWidth; ++c) {
    const int vertical = (low[c] + 2 * low[c + 1] + low[c + 2]) - (top[c] + 2 * top[c + 1] + top[c + 2]);
    const int horizontal = (top[c + 2] - top[c]) + 2 * (mid[c + 2] - mid[c]) + (low[c + 2] - low[c]);
    const int level = std::min(std::max(std::abs(vertical), std::abs(horizontal)), 255);
    out[c] = level > threshold ? 255 : 0;
  }
}

}  // namespace

void _bitmap::toEdgeMask(std::uint8_t threshold) {
  if ((bit_count != 24 && bit_count != 32) || width < 3 || height < 3) {
    // Too small to have an inside, or already gray: the plain steps decide what becomes of it.
    To_gary();
    To_boundry();
    To_binary(threshold);
    Sub_image(1, 1, static_cast<unsigned>(width - 2), static_cast<unsigned>(height - 2));
    return;
  }
  const std::size_t bytesPerPixel = static_cast<std::size_t>(bit_count / 8);
  const std::int32_t outWidth = width - 2, outHeight = height - 2;
  const std::size_t outStride = strideFor(outWidth, 8);
  std::vector<std::uint8_t> mask(outStride * static_cast<std::size_t>(outHeight), 0);

  // Three gray rows in turn: each input row is converted once, when the window reaches it.
  const std::size_t w = static_cast<std::size_t>(width);
  std::vector<std::uint8_t> gray(3 * w);
  std::uint8_t* rows[3] = {gray.data(), gray.data() + w, gray.data() + 2 * w};
  grayRow(row(0), bytesPerPixel, width, rows[0]);
  grayRow(row(1), bytesPerPixel, width, rows[1]);
  for (std::int32_t y = 1; y <= outHeight; ++y) {
    grayRow(row(y + 1), bytesPerPixel, width, rows[2]);
    maskRow(rows[0], rows[1], rows[2], outWidth, threshold,
            mask.data() + static_cast<std::size_t>(y - 1) * outStride);
    std::rotate(rows, rows + 1, rows + 3);
  }

  palette = imaging_detail::grayPalette();
  bit_count = 8;
  width = outWidth;
  height = outHeight;
  bmp_buffer = std::move(mask);
}
