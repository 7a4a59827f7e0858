/*
 * Checks drawing on 24-bit slides and cutting windows out of them. Most tests start from a
 * one-colour slide made by plain, draw or crop, and compare single pixels or, through expectOnly,
 * the whole image. Coordinates count from the lower left corner and a pixel's bytes lie blue,
 * green, red. Drawing over an edge is clipped, reading outside gives black, and Sub_Image moves a
 * window that does not fit.
 */
#include "imaging/bitmap_plus.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "bmp_fixture.h"

namespace {

using celvane::test::bmp24;
using celvane::test::Rgb;
using celvane::test::ScratchDir;
using celvane::test::writeFile;

// The same colour as the default of plain. expectOnly expects it at unmarked pixels, so it suits
// only slides made with that default.
const _color kSlide(10, 20, 30);

_bitmap_plus plain(int w, int h, Rgb c = {10, 20, 30}) {
  ScratchDir dir;
  writeFile("bk.bmp", bmp24(w, h, [&](int, int) { return c; }));
  return _bitmap_plus("bk.bmp");
}

// Pixels of a 50 x 40 bracket frame with lower left corner (x0, y0): horizontal brackets of 16 and
// 15 pixels, vertical ones of 13 and 12.
std::set<std::pair<int, int>> bracketPixels(int x0, int y0) {
  // A set, since each corner pixel belongs to a horizontal and a vertical bracket and is inserted
  // twice.
  std::set<std::pair<int, int>> p;
  for (int i = 0; i < 50; ++i) {
    if (i <= 15 || i >= 35) {
      p.insert({x0 + i, y0});
      p.insert({x0 + i, y0 + 39});
    }
  }
  for (int j = 0; j < 40; ++j) {
    if (j <= 12 || j >= 28) {
      p.insert({x0, y0 + j});
      p.insert({x0 + 49, y0 + j});
    }
  }
  return p;
}

// Looks at the whole image, so a stray pixel fails as surely as a missing one.
void expectOnly(const _bitmap_plus& img, const std::set<std::pair<int, int>>& marked, _color ink) {
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const _color got = img.Get_Pix_RGB(static_cast<unsigned>(x), static_cast<unsigned>(y));
      const _color want = marked.count({x, y}) ? ink : kSlide;
      ASSERT_TRUE(got == want) << x << "," << y;
    }
}

TEST(BitmapPlusPixels, AccessInsideOnlyOutsideReadsBlack) {
  _bitmap_plus img = plain(4, 3);
  img.Set_Pix_RGB(3, 2, _color(1, 2, 3));
  EXPECT_TRUE(img.Get_Pix_RGB(3, 2) == _color(1, 2, 3));
  EXPECT_EQ(img.bmp_buffer[2 * img.stride() + 9], 3) << "blue is byte 0";
  EXPECT_EQ(img.bmp_buffer[2 * img.stride() + 11], 1) << "red is byte 2";
  const std::vector<std::uint8_t> before = img.bmp_buffer;
  img.Set_Pix_RGB(4, 0, _color(9, 9, 9));
  img.Set_Pix_RGB(0, 3, _color(9, 9, 9));
  // -1 becomes the largest unsigned value and so lies outside, just as column 4 does; a write
  // there must change no byte.
  img.Set_Pix_RGB(static_cast<unsigned>(-1), 0, _color(9, 9, 9));
  EXPECT_EQ(img.bmp_buffer, before);
  EXPECT_TRUE(img.Get_Pix_RGB(4, 0) == _color(0, 0, 0));
  EXPECT_TRUE(img.Get_Pix_RGB(0, 3) == _color(0, 0, 0));
}

TEST(BitmapPlusBackground, FillsTheRequestedSizeWithThePixelAtOneOne) {
  ScratchDir dir;
  writeFile("bk.bmp", bmp24(5, 4, [](int x, int y) {
    return x == 1 && y == 1 ? Rgb{200, 210, 220} : Rgb{0, 0, 0};
  }));
  _bitmap_plus img(6000, 1500, "bk.bmp");
  EXPECT_EQ(img.Get_width(), 6000);
  EXPECT_EQ(img.Get_height(), 1500);
  EXPECT_EQ(img.bit_count, 24);
  ASSERT_EQ(img.bmp_buffer.size(), 18000u * 1500);
  EXPECT_TRUE(img.Get_Pix_RGB(0, 0) == _color(200, 210, 220));
  EXPECT_TRUE(img.Get_Pix_RGB(5999, 1499) == _color(200, 210, 220));

  writeFile("tiny.bmp", bmp24(1, 1, [](int, int) { return Rgb{50, 50, 50}; }));
  // A 1 x 1 picture has no pixel (1, 1), and the read outside it gives black as the fill. Three
  // pixels take 9 bytes, padded to 12.
  _bitmap_plus dark(3, 2, "tiny.bmp");
  EXPECT_TRUE(dark.Get_Pix_RGB(2, 1) == _color(0, 0, 0));
  EXPECT_EQ(dark.stride(), 12u);
}

TEST(BitmapPlusBackground, ARefusedPictureGivesAnEmptyImageWhateverItsHeaderAsks) {
  ScratchDir dir;
  // A 54-byte file declaring 65535 bits per pixel: the slide it asks for would take 73 GB.
  std::vector<std::uint8_t> bytes = bmp24(1, 1, [](int, int) { return Rgb{1, 1, 1}; });
  // Keeps the two headers, 14 + 40 bytes, and no pixels; offset 28 below is the bits per pixel
  // field. The picture must be refused before that depth is used to size the slide.
  bytes.resize(54);
  celvane::test::putLe(bytes, 28, 65535, 2);
  writeFile("bk.bmp", bytes);
  _bitmap_plus img(6000, 1500, "bk.bmp");
  EXPECT_EQ(img.Get_width(), 0);
  EXPECT_EQ(img.Get_height(), 0);
  EXPECT_TRUE(img.bmp_buffer.empty());
}

struct MarkCase {
  char colour;
  _color ink;
};

std::ostream& operator<<(std::ostream& os, const MarkCase& c) { return os << "'" << c.colour << "'"; }

class MarkCell : public testing::TestWithParam<MarkCase> {};

TEST_P(MarkCell, DrawsCornerBracketsOfAFiftyByFortyFrame) {
  _bitmap_plus img = plain(80, 70);
  // The frame starts at the centre less half its size: 40 - 25 = 15 and 35 - 20 = 15.
  img.Mark_Cell(40, 35, GetParam().colour);
  expectOnly(img, bracketPixels(15, 15), GetParam().ink);
}

// Only lower-case 'r', 'g' and 'b' give a colour; the other letters tried here, 'R' among them,
// draw black.
INSTANTIATE_TEST_SUITE_P(Colours, MarkCell,
                         testing::Values(MarkCase{'r', {255, 0, 0}}, MarkCase{'g', {0, 255, 0}},
                                         MarkCase{'b', {0, 0, 255}}, MarkCase{'k', {0, 0, 0}},
                                         MarkCase{'x', {0, 0, 0}}, MarkCase{'R', {0, 0, 0}}));

TEST(MarkCellClipping, NearTheCornerOnlyThePartsInsideAreDrawn) {
  _bitmap_plus img = plain(60, 50);
  img.Mark_Cell(10, 10, 'r');
  std::set<std::pair<int, int>> inside;
  // Centre (10, 10) puts the frame's corner at (-15, -10), so the expected pixels are cut to the
  // 60 x 50 slide.
  for (const auto& p : bracketPixels(-15, -10))
    if (p.first >= 0 && p.second >= 0 && p.first < 60 && p.second < 50) inside.insert(p);
  ASSERT_FALSE(inside.empty());
  expectOnly(img, inside, _color(255, 0, 0));
}

TEST(Rectangle, RightAndTopBracketsAreOnePixelShorter) {
  _bitmap_plus img = plain(10, 10);
  // t = u = 1: the left and bottom brackets have one pixel each, the right and top ones none.
  img.Rectangle(2, 2, 3, 3, _color(1, 1, 1));
  expectOnly(img, {{2, 2}, {2, 4}, {4, 2}}, _color(1, 1, 1));
}

// Draw_Cell takes its sprite from data/cell.bmp, a relative path. dir_ lives as long as the test,
// and the sprite must still be found after plain has opened and closed a ScratchDir of its own.
class DrawCell : public testing::Test {
 protected:
  void writeSprite(int w, int h, const std::function<Rgb(int, int)>& pixel) {
    writeFile("data/cell.bmp", bmp24(w, h, pixel));
  }
  ScratchDir dir_;
};

TEST_F(DrawCell, StampsTheSpriteCentredWithOnlyExactWhiteTransparent) {
  writeSprite(3, 2, [](int x, int y) {
    if (x == 0 && y == 0) return Rgb{255, 255, 254};
    if (x == 2 && y == 1) return Rgb{255, 0, 0};
    return Rgb{255, 255, 255};
  });
  _bitmap_plus img = plain(8, 8);
  // The 3 x 2 sprite starts at (4 - 3 / 2, 4 - 2 / 2) = (3, 3), so its near-white pixel lands
  // there and its red one at (5, 4).
  img.Draw_Cell(4, 4, 34, 20);
  EXPECT_TRUE(img.Get_Pix_RGB(3, 3) == _color(255, 255, 254));
  EXPECT_TRUE(img.Get_Pix_RGB(5, 4) == _color(255, 0, 0));
  EXPECT_TRUE(img.Get_Pix_RGB(4, 3) == kSlide);
  EXPECT_TRUE(img.Get_Pix_RGB(3, 4) == kSlide);

  _bitmap_plus edge = plain(8, 8);
  edge.Draw_Cell(0, 0, 34, 20);  // sprite from (-1, -1): only its red pixel lands, at (1, 0)
  expectOnly(edge, {{1, 0}}, _color(255, 0, 0));
}

TEST_F(DrawCell, PicksUpAChangedSpriteFile) {
  writeSprite(1, 1, [](int, int) { return Rgb{1, 2, 3}; });
  _bitmap_plus img = plain(6, 6);
  img.Draw_Cell(2, 2, 34, 20);
  EXPECT_TRUE(img.Get_Pix_RGB(2, 2) == _color(1, 2, 3));
  // Same path, new content: a sprite remembered from the first draw would be wrong here. Two
  // pixels wide, it starts at 2 - 2 / 2 = 1 and covers columns 1 and 2.
  writeSprite(2, 1, [](int, int) { return Rgb{7, 8, 9}; });
  img.Draw_Cell(2, 2, 34, 20);
  EXPECT_TRUE(img.Get_Pix_RGB(1, 2) == _color(7, 8, 9));
  EXPECT_TRUE(img.Get_Pix_RGB(2, 2) == _color(7, 8, 9));
}

TEST_F(DrawCell, MissingSpriteEndsTheProcess) {
  _bitmap_plus img = plain(6, 6);
  // The death test runs the call in a child process, so the exit does not end the other tests.
  EXPECT_EXIT(img.Draw_Cell(2, 2, 34, 20), testing::ExitedWithCode(1), "Open input file error");
}

TEST_F(DrawCell, ARefusedSpriteDrawsNothing) {
  std::vector<std::uint8_t> bytes = bmp24(2, 2, [](int, int) { return Rgb{1, 2, 3}; });
  // Offset 22 is the height field, set here to a large negative number. Unlike a missing file, a
  // refused one does not end the process.
  celvane::test::putLe(bytes, 22, static_cast<std::uint32_t>(-4194309), 4);
  writeFile("data/cell.bmp", bytes);
  _bitmap_plus img = plain(6, 6);
  const std::vector<std::uint8_t> before = img.bmp_buffer;
  img.Draw_Cell(2, 2, 34, 20);
  EXPECT_EQ(img.bmp_buffer, before);
}

// Colour of pixel (x, y) in the pattern image: x in red/green, y in blue (mod 256 each).
_color patternAt(unsigned x, unsigned y) {
  // Two bytes tell all 6000 columns apart, while the single byte for y repeats every 256 rows.
  return _color(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(y));
}

struct WindowCase {
  unsigned x, y;
  unsigned takenX, takenY;
};

std::ostream& operator<<(std::ostream& os, const WindowCase& c) {
  return os << "(" << c.x << "," << c.y << ")->(" << c.takenX << "," << c.takenY << ")";
}

// The 6000 x 1500 pattern, 27 MB, is built once for the suite and shared. A test crops its own
// copy, because Sub_Image changes the object it is called on.
class SubImageWindow : public testing::TestWithParam<WindowCase> {
 protected:
  static void SetUpTestSuite() {
    image_ = new _bitmap_plus(plain(6000, 1500));
    for (unsigned y = 0; y < 1500; ++y)
      for (unsigned x = 0; x < 6000; ++x) image_->Set_Pix_RGB(x, y, patternAt(x, y));
  }
  static void TearDownTestSuite() { delete image_; }
  static _bitmap_plus* image_;
};
_bitmap_plus* SubImageWindow::image_ = nullptr;

TEST_P(SubImageWindow, WindowPastTheEdgeMovesToTheLastColumnsAndRows) {
  _bitmap_plus img = *image_;
  EXPECT_TRUE(img.Sub_Image(GetParam().x, GetParam().y, 1418, 599));
  ASSERT_EQ(img.Get_width(), 1418);
  ASSERT_EQ(img.Get_height(), 599);
  for (unsigned j : {0u, 300u, 598u})
    for (unsigned i : {0u, 1u, 700u, 1417u})
      ASSERT_TRUE(img.Get_Pix_RGB(i, j) == patternAt(GetParam().takenX + i, GetParam().takenY + j)) << i << "," << j;
}

// Passing one edge moves both coordinates: 5672 + 1418 = 7090 is beyond 6000, so x becomes 6000 -
// 1418 = 4582 and y becomes 1500 - 599 = 901, though 0 was asked. A window from 4254 ends at 5672
// and stays.
INSTANTIATE_TEST_SUITE_P(FieldsOfView, SubImageWindow,
                         testing::Values(WindowCase{0, 0, 0, 0}, WindowCase{3 * 1418, 0, 3 * 1418, 0},
                                         WindowCase{4 * 1418, 0, 6000 - 1418, 901},
                                         WindowCase{100, 1000, 6000 - 1418, 901},
                                         WindowCase{6000 - 1418, 901, 6000 - 1418, 901}));

TEST(SubImageOutside, PartsBeyondTheSourceReadBlack) {
  _bitmap_plus img = plain(4, 4, {5, 5, 5});
  // Source pixel (0, 0) lands at (2, 1) and (3, 3) at (5, 4). Six pixels take 18 bytes, padded to
  // 20, so byte 18 is the first of the padding.
  EXPECT_TRUE(img.Sub_Image(0, 0, 6, 5));  // moved to (-2, -1): wraps, only the source overlaps
  ASSERT_EQ(img.Get_width(), 6);
  EXPECT_TRUE(img.Get_Pix_RGB(0, 0) == _color(0, 0, 0));
  EXPECT_TRUE(img.Get_Pix_RGB(1, 3) == _color(0, 0, 0));
  EXPECT_TRUE(img.Get_Pix_RGB(2, 1) == _color(5, 5, 5));
  EXPECT_TRUE(img.Get_Pix_RGB(5, 4) == _color(5, 5, 5));
  EXPECT_EQ(img.bmp_buffer[18], 0) << "padding";
}

}  // namespace
