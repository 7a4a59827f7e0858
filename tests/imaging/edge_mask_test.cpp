// The one-pass edge mask against the plain steps it stands for (gray, Sobel edges, threshold,
// frame removal), and the component scan against a plain labelling written out here.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <random>
#include <vector>

#include "imaging/bitmap_parser.h"
#include "imaging/bitmap_plus.h"

namespace {

// A w x h image of `bits` per pixel built in memory, every byte (padding included) from `byte`.
template <typename ByteOf>
_bitmap picture(int w, int h, int bits, ByteOf byte) {
  _bitmap bmp;
  bmp.width = w;
  bmp.height = h;
  bmp.bit_count = bits;
  if (bits == 8) bmp.palette.assign(_bitmap::kPaletteSize, 7);
  bmp.bmp_buffer.resize(bmp.stride() * static_cast<std::size_t>(h));
  for (std::size_t i = 0; i < bmp.bmp_buffer.size(); ++i) bmp.bmp_buffer[i] = byte(i);
  return bmp;
}

_bitmap plainSteps(_bitmap bmp, std::uint8_t threshold) {
  bmp.To_gary();
  bmp.To_boundry();
  bmp.To_binary(threshold);
  bmp.Sub_image(1, 1, static_cast<unsigned>(bmp.width - 2), static_cast<unsigned>(bmp.height - 2));
  return bmp;
}

void expectSameImage(const _bitmap& a, const _bitmap& b, const std::string& what) {
  EXPECT_EQ(a.width, b.width) << what;
  EXPECT_EQ(a.height, b.height) << what;
  EXPECT_EQ(a.bit_count, b.bit_count) << what;
  EXPECT_EQ(a.palette, b.palette) << what;
  EXPECT_EQ(a.file_header, b.file_header) << what;
  EXPECT_EQ(a.info_header, b.info_header) << what;
  EXPECT_TRUE(a.bmp_buffer == b.bmp_buffer) << what;
}

TEST(EdgeMask, IsThePlainStepsPixelForPixel) {
  std::mt19937 random(599);
  std::vector<std::pair<std::string, _bitmap>> pictures;
  for (auto [w, h] : {std::pair{3, 3}, {4, 5}, {7, 3}, {31, 17}, {200, 150}}) {
    for (int bits : {24, 32}) {
      pictures.emplace_back("noise " + std::to_string(w) + "x" + std::to_string(h) + "x" + std::to_string(bits),
                            picture(w, h, bits, [&](std::size_t) { return static_cast<std::uint8_t>(random()); }));
    }
  }
  // Gentle slopes put the gradients near every threshold; the stride and padding vary with w.
  pictures.emplace_back("slopes", picture(101, 64, 24, [](std::size_t i) { return static_cast<std::uint8_t>(i / 7 + (i % 3) * 40); }));
  pictures.emplace_back("steep", picture(64, 40, 24, [](std::size_t i) { return static_cast<std::uint8_t>(i % 5 ? 0 : 255); }));
  // Too small for an inside, and an image that is already gray: the plain steps' own results.
  for (auto [w, h] : {std::pair{1, 1}, {2, 5}, {5, 2}})
    pictures.emplace_back("tiny " + std::to_string(w) + "x" + std::to_string(h),
                          picture(w, h, 24, [&](std::size_t) { return static_cast<std::uint8_t>(random()); }));
  pictures.emplace_back("gray", picture(20, 12, 8, [&](std::size_t) { return static_cast<std::uint8_t>(random()); }));
  pictures.emplace_back("empty", _bitmap());
  if (std::filesystem::exists("data/cell.bmp") && std::filesystem::exists("data/bk1.bmp")) {
    _bitmap_plus field(1418, 599, "data\\bk1.bmp");
    for (unsigned k = 0; k < 40; ++k) field.Draw_Cell(k * 397 % 1418, k * 211 % 599, 34, 20);
    pictures.emplace_back("field with cells", field);
  }

  for (const auto& [name, original] : pictures) {
    for (int threshold : {0, 1, 40, 128, 254, 255}) {
      _bitmap fused = original;
      fused.toEdgeMask(static_cast<std::uint8_t>(threshold));
      expectSameImage(fused, plainSteps(original, static_cast<std::uint8_t>(threshold)),
                      name + " at threshold " + std::to_string(threshold));
    }
  }
}

// 8-connected components of white (255) in row order, breadth first, kept by the scan's size
// and border rules: the labelling the scan must agree with.
std::vector<_cell> plainComponents(const _bitmap& bmp, int hMin, int hMax, int wMin, int wMax, int nMin, int nMax) {
  const int w = bmp.width, h = bmp.height;
  std::vector<bool> seen(static_cast<std::size_t>(w * h), false);
  std::vector<_cell> cells;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (seen[y * w + x] || bmp.Get_gary_pix(x, y) != 255) continue;
      _cell c(y, y, x, x, 0);
      std::deque<std::pair<int, int>> queue{{x, y}};
      seen[y * w + x] = true;
      while (!queue.empty()) {
        auto [px, py] = queue.front();
        queue.pop_front();
        ++c.count;
        c.left = std::min(c.left, px), c.right = std::max(c.right, px);
        c.top = std::min(c.top, py), c.bottom = std::max(c.bottom, py);
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = px + dx, ny = py + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[ny * w + nx]) continue;
            if (bmp.Get_gary_pix(nx, ny) != 255) continue;
            seen[ny * w + nx] = true;
            queue.push_back({nx, ny});
          }
      }
      const int ch = c.bottom - c.top, cw = c.right - c.left;
      if (ch < hMin || ch > hMax || cw < wMin || cw > wMax || c.count < nMin || c.count > nMax) continue;
      if (c.top <= 2 || c.bottom > h - 2 || c.left <= 2 || c.right > w - 2) continue;
      cells.push_back(c);
    }
  return cells;
}

TEST(Scan, FindsTheComponentsOfAPlainLabelling) {
  std::mt19937 random(1418);
  for (int density : {3, 10, 30, 45}) {
    // Random white specks, denser each round, with a few gray levels that are not white.
    _bitmap bmp = picture(97, 61, 8, [&](std::size_t) {
      const int r = static_cast<int>(random() % 100);
      return static_cast<std::uint8_t>(r < density ? 255 : r < density + 5 ? 254 : 0);
    });
    for (const auto& limits : {std::array{0, 1 << 30, 0, 1 << 30, 0, 1 << 30}, std::array{1, 8, 2, 9, 3, 40}}) {
      _bitmap_parser parser(bmp);
      parser.Scan(limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
      const std::vector<_cell> expected =
          plainComponents(bmp, limits[0], limits[1], limits[2], limits[3], limits[4], limits[5]);
      ASSERT_EQ(parser.cells.size(), expected.size()) << "density " << density;
      for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(parser.cells[i].top, expected[i].top) << "density " << density << " cell " << i;
        EXPECT_EQ(parser.cells[i].bottom, expected[i].bottom) << "density " << density << " cell " << i;
        EXPECT_EQ(parser.cells[i].left, expected[i].left) << "density " << density << " cell " << i;
        EXPECT_EQ(parser.cells[i].right, expected[i].right) << "density " << density << " cell " << i;
        EXPECT_EQ(parser.cells[i].count, expected[i].count) << "density " << density << " cell " << i;
      }
    }
  }
}

}  // namespace
