/*
 * Pixel operations on a bitmap: colour to 8-bit gray, a kernel filter, edge strength, thresholding
 * and cropping. Gray has to come first for the filter and the threshold, because both treat one
 * byte as one pixel. Steps that change the layout build a new buffer and swap it in at the end,
 * while the edge step filters into scratch buffers and then writes back in place.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "imaging/bitmap.h"
#include "imaging/gray_level.h"

namespace {

std::uint8_t clampRound(float sum, float factor) {
  const float v = std::fabs(sum * factor);
  if (v > 255.0f) return 255;
  return static_cast<std::uint8_t>(static_cast<double>(v) + 0.5);
}

}  // namespace

int _bitmap::To_gary() {
  if (bit_count != 24 && bit_count != 32) return 0;
  const std::size_t bytesPerPixel = static_cast<std::size_t>(bit_count / 8);
  const std::size_t grayStride = strideFor(width, 8);
  std::vector<std::uint8_t> gray(grayStride * static_cast<std::size_t>(height), 0);
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* src = row(y);
    std::uint8_t* dst = gray.data() + static_cast<std::size_t>(y) * grayStride;
    for (std::int32_t x = 0; x < width; ++x, src += bytesPerPixel) {
      dst[x] = imaging_detail::grayLevel(src[2], src[1], src[0]);
    }
  }
  // The loop above reads the old pixels through row(), so depth, palette and buffer change only
  // once it has finished.
  palette = imaging_detail::grayPalette();
  bit_count = 8;
  bmp_buffer = std::move(gray);
  return 0;
}

unsigned _bitmap::Convolution(std::uint8_t* new_buffer, int iH, int iW, int iX, int iY,
                              const float* matrix, float factor) {
  const std::size_t s = stride();
  if (!new_buffer) return 0;
  // Starting from a full copy keeps the source values in the border the kernel cannot cover.
  // new_buffer needs room for stride times height bytes.
  if (!bmp_buffer.empty()) std::memcpy(new_buffer, bmp_buffer.data(), s * static_cast<std::size_t>(height));
  if (!matrix || iH <= 0 || iW <= 0 || iX < 0 || iX >= iW || iY < 0 || iY >= iH) return 0;
  if (width < iW || height < iH) return 0;

  const int xFirst = iX, xLast = width - iW + iX;
  // On a 10 x 8 image with a 3 x 3 kernel anchored at (1, 1), x runs from 1 to 8 and i from 1 to
  // 6. Kernel row r reads image row i + iY - r, so reads stay within rows 0 to 7. The return value
  // is 8 x 6 = 48.
  const int rowFirst = iH - iY - 1, rowLast = height - 1 - iY;
  const bool threeByThree = iH == 3 && iW == 3;
  for (int i = rowFirst; i <= rowLast; ++i) {
    std::uint8_t* out = new_buffer + static_cast<std::size_t>(i) * s;
    if (threeByThree) {
      // Kernel row 0 lies over the highest stored row of the window.
      const std::uint8_t* top = row(i + iY);
      const std::uint8_t* mid = row(i + iY - 1);
      const std::uint8_t* low = row(i + iY - 2);
      const float* m = matrix;
      for (int x = xFirst; x <= xLast; ++x) {
        const int c0 = x - iX;
        float sum = 0.0f;
        sum += top[c0] * m[0];
        sum += top[c0 + 1] * m[1];
        sum += top[c0 + 2] * m[2];
        sum += mid[c0] * m[3];
        sum += mid[c0 + 1] * m[4];
        sum += mid[c0 + 2] * m[5];
        sum += low[c0] * m[6];
        sum += low[c0 + 1] * m[7];
        sum += low[c0 + 2] * m[8];
        out[x] = clampRound(sum, factor);
      }
      continue;
    }
    for (int x = xFirst; x <= xLast; ++x) {
      float sum = 0.0f;
      for (int r = 0; r < iH; ++r) {
        const std::uint8_t* src = row(i + iY - r) + (x - iX);
        const float* m = matrix + r * iW;
        for (int c = 0; c < iW; ++c) sum += src[c] * m[c];
      }
      out[x] = clampRound(sum, factor);
    }
  }
  return static_cast<unsigned>(width - iW + 1) * static_cast<unsigned>(height - iH + 1);
}

unsigned _bitmap::To_boundry() {
  static constexpr float kVertical[9] = {-1, -2, -1, 0, 0, 0, 1, 2, 1};
  static constexpr float kHorizontal[9] = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
  const std::size_t bytes = stride() * static_cast<std::size_t>(std::max(height, 0));
  std::vector<std::uint8_t> vertical(bytes), horizontal(bytes);
  // Both passes must read the unchanged image, hence the two buffers; writing the first result
  // back early would feed edges into the second. The counts add up, so 48 covered pixels return
  // 96.
  unsigned count = Convolution(vertical.data(), 3, 3, 1, 1, kVertical, 1.0f);
  count += Convolution(horizontal.data(), 3, 3, 1, 1, kHorizontal, 1.0f);
  const std::size_t s = stride();
  for (std::int32_t y = 1; y <= height - 2; ++y) {
    std::uint8_t* dst = row(y);
    const std::uint8_t* a = vertical.data() + static_cast<std::size_t>(y) * s;
    const std::uint8_t* b = horizontal.data() + static_cast<std::size_t>(y) * s;
    for (std::int32_t x = 1; x <= width - 2; ++x) dst[x] = std::max(a[x], b[x]);
  }
  return count;
}

unsigned _bitmap::To_binary(std::uint8_t _t) {
  std::array<std::uint8_t, 256> lut{};
  // Strictly above the threshold: with _t = 128, level 128 becomes 0 and 129 becomes 255.
  for (int v = 0; v < 256; ++v) lut[v] = v > _t ? 255 : 0;
  // Level bytes only: for a gray image the first `width` bytes of each row.
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* p = row(y);
    for (std::int32_t x = 0; x < width; ++x) p[x] = lut[p[x]];
  }
  return static_cast<unsigned>(std::max(width, 0)) * static_cast<unsigned>(std::max(height, 0));
}

bool _bitmap::Sub_image(unsigned x1, unsigned y1, unsigned x2, unsigned y2) {
  if (width <= 0 || height <= 0) return false;
  // A negative coordinate converted to unsigned is refused here: width - 2 for a width of 1 wraps
  // to 4294967295. Together with x1 <= x2 below, checking the far corner bounds the near one too.
  if (x2 >= static_cast<unsigned>(width) || y2 >= static_cast<unsigned>(height)) return false;
  if (x1 > x2 || y1 > y2) return false;
  const std::int32_t newWidth = static_cast<std::int32_t>(x2 - x1 + 1);
  const std::int32_t newHeight = static_cast<std::int32_t>(y2 - y1 + 1);
  const std::size_t bytesPerPixel = static_cast<std::size_t>(std::max(bit_count / 8, 1));
  const std::size_t newStride = strideFor(newWidth, bit_count);
  std::vector<std::uint8_t> cut(newStride * static_cast<std::size_t>(newHeight), 0);
  for (std::int32_t r = 0; r < newHeight; ++r) {
    const std::uint8_t* src = row(static_cast<std::int32_t>(y1) + r) + x1 * bytesPerPixel;
    std::memcpy(cut.data() + static_cast<std::size_t>(r) * newStride, src,
                static_cast<std::size_t>(newWidth) * bytesPerPixel);
  }
  width = newWidth;
  height = newHeight;
  bmp_buffer = std::move(cut);
  return true;
}
