/*
 * Checks how _bitmap_parser finds cells in an 8-bit image and turns them into marks and positions.
 * Scan groups touching pixels of level 255 and keeps in cells those groups that stay clear of the
 * border and whose box height, box width and pixel count lie within the three given ranges. Mark
 * and Scan_points work from cells, so their tests fill that list by hand and need no Scan. The
 * parser works on the caller's image, not on a copy.
 */
#include "imaging/bitmap_parser.h"

#include <gtest/gtest.h>

#include "bmp_fixture.h"

namespace {

using celvane::test::bmp24;
using celvane::test::Rgb;
using celvane::test::ScratchDir;
using celvane::test::writeFile;

// A black 8-bit image of w x h.
_bitmap blackGray(int w, int h) {
  ScratchDir dir;
  writeFile("black.bmp", bmp24(w, h, [](int, int) { return Rgb{0, 0, 0}; }));
  _bitmap bmp("black.bmp");
  bmp.To_gary();
  return bmp;
}

// Whitens columns x0..x0+cols-1 and rows y0..y0+rows-1.
void fill(_bitmap& bmp, int x0, int y0, int cols, int rows) {
  for (int y = y0; y < y0 + rows; ++y)
    for (int x = x0; x < x0 + cols; ++x) bmp.Set_gary_pix(255, static_cast<unsigned>(x), static_cast<unsigned>(y));
}

// An upper limit out of reach here, where the largest image has 1418 * 599 = 849,382 pixels; a
// range of 0 to kAny is switched off.
constexpr int kAny = 1 << 30;

TEST(NeighbourTables, StepsInTheirOrder) {
  // The four straight steps come first and the diagonals after, so move_4 equals the start of
  // move_8.
  const std::vector<std::pair<int, int>> eight = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_EQ(move_8[i].dx, eight[i].first);
    EXPECT_EQ(move_8[i].dy, eight[i].second);
  }
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(move_4[i].dx, eight[i].first);
    EXPECT_EQ(move_4[i].dy, eight[i].second);
  }
}

TEST(CellBox, CentreTruncatesTowardTheLowSide) {
  // The arguments are top, bottom, left, right and count. (5 + 10) / 2 = 7.5 gives 7, and (10 +
  // 21) / 2 = 15.5 gives 15.
  const _cell c(10, 21, 5, 10, 0);
  EXPECT_EQ(c.Center_x(), 7);
  EXPECT_EQ(c.Center_y(), 15);
}

TEST(Scan, SinglePixelIsAComponentOfHeightAndWidthZero) {
  _bitmap bmp = blackGray(20, 20);
  fill(bmp, 8, 9, 1, 1);
  _bitmap_parser parser(bmp);
  // Box height is bottom - top and width is right - left, so one pixel measures 0 by 0. The limits
  // are inclusive, low before high, for height, width and count in turn.
  ASSERT_EQ(parser.Scan(0, 0, 0, 0, 1, 1), 1);
  const _cell& c = parser.cells[0];
  EXPECT_EQ(c.top, 9);
  EXPECT_EQ(c.bottom, 9);
  EXPECT_EQ(c.left, 8);
  EXPECT_EQ(c.right, 8);
  EXPECT_EQ(c.count, 1);
}

TEST(Scan, PixelsTouchingAtACornerAreOneComponent) {
  _bitmap bmp = blackGray(20, 20);
  // These three pixels meet only at their corners, so they form one component only if diagonal
  // steps are followed.
  fill(bmp, 5, 5, 1, 1);
  fill(bmp, 6, 6, 1, 1);
  fill(bmp, 5, 7, 1, 1);
  _bitmap_parser parser(bmp);
  ASSERT_EQ(parser.Scan(0, kAny, 0, kAny, 0, kAny), 1);
  EXPECT_EQ(parser.cells[0].count, 3);
  EXPECT_EQ(parser.cells[0].bottom - parser.cells[0].top, 2);
  EXPECT_EQ(parser.cells[0].right - parser.cells[0].left, 1);
}

TEST(Scan, ComponentsAreFoundInRowOrderAndOnlyGrayLevel255Counts) {
  _bitmap bmp = blackGray(30, 30);
  // Row 5 is scanned before row 15, so the block further to the right becomes cells[0].
  fill(bmp, 20, 5, 2, 2);
  fill(bmp, 4, 15, 3, 1);
  bmp.Set_gary_pix(254, 10, 10);
  _bitmap_parser parser(bmp);
  ASSERT_EQ(parser.Scan(0, kAny, 0, kAny, 0, kAny), 2);
  EXPECT_EQ(parser.cells[0].left, 20);
  EXPECT_EQ(parser.cells[1].left, 4);
  EXPECT_EQ(parser.cells[1].count, 3);
}

struct BorderCase {
  int x0, y0, cols, rows;
  bool accepted;
};

std::ostream& operator<<(std::ostream& os, const BorderCase& c) {
  return os << c.cols << "x" << c.rows << "@" << c.x0 << "," << c.y0 << (c.accepted ? " kept" : " rejected");
}

class ScanBorder : public testing::TestWithParam<BorderCase> {};

TEST_P(ScanBorder, KeepsThreeLinesOnTheLowSidesAndOneOnTheHighSides) {
  // In this 40 x 30 image a box is kept with left and top at 3 or more, right at 38 or less and
  // bottom at 28 or less. Five columns from 35 end at 39 and are refused.
  _bitmap bmp = blackGray(40, 30);
  const BorderCase& c = GetParam();
  fill(bmp, c.x0, c.y0, c.cols, c.rows);
  _bitmap_parser parser(bmp);
  EXPECT_EQ(parser.Scan(0, kAny, 0, kAny, 0, kAny), c.accepted ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Margins, ScanBorder,
                         testing::Values(BorderCase{10, 2, 4, 4, false}, BorderCase{10, 3, 4, 4, true},
                                         BorderCase{10, 24, 4, 5, true},   // highest row 28 = height - 2
                                         BorderCase{10, 25, 4, 5, false},  // reaches row 29
                                         BorderCase{2, 10, 4, 4, false}, BorderCase{3, 10, 4, 4, true},
                                         BorderCase{34, 10, 5, 4, true},   // rightmost column 38
                                         BorderCase{35, 10, 5, 4, false}));

// Sizes in pixels, one more each way than the box size Scan compares: 31 x 16 pixels measure 30 by
// 15.
struct SizeCase {
  int cols, rows;
  bool accepted;
};

std::ostream& operator<<(std::ostream& os, const SizeCase& c) {
  return os << c.cols << "x" << c.rows << (c.accepted ? " kept" : " rejected");
}

class ScanSize : public testing::TestWithParam<SizeCase> {};

TEST_P(ScanSize, DefaultCellLimitsOnBoxAndCount) {
  _bitmap bmp = blackGray(200, 120);
  // Placed far from the border so that only the limits decide. The upper count is inclusive: 40 x
  // 25 = 1000 pixels pass.
  fill(bmp, 50, 40, GetParam().cols, GetParam().rows);
  _bitmap_parser parser(bmp);
  EXPECT_EQ(parser.Scan(15, 50, 30, 70, 100, 1000), GetParam().accepted ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Limits, ScanSize,
                         testing::Values(SizeCase{31, 16, true},    // w 30, h 15, 496 pixels
                                         SizeCase{30, 16, false},   // w 29
                                         SizeCase{31, 15, false},   // h 14
                                         SizeCase{71, 16, false},   // w 70 but 1136 pixels
                                         SizeCase{40, 51, false},   // h 50 but 2040 pixels
                                         SizeCase{40, 25, true}));

TEST(ScanSizeCount, CountLimitAppliesToFilledBoxes) {
  _bitmap bmp = blackGray(200, 120);
  fill(bmp, 50, 40, 71, 16);
  _bitmap_parser parser(bmp);
  // The same 71 x 16 box is refused under a count limit of 1000, so its width of 70 was in range
  // and the count alone ruled it out.
  EXPECT_EQ(parser.Scan(15, 50, 30, 70, 100, 1136), 1);
}

TEST(Scan, FillOfAComponentAsLargeAsTheImageNeedsNoCallStack) {
  _bitmap bmp = blackGray(1418, 599);
  fill(bmp, 0, 0, 1418, 599);
  _bitmap_parser parser(bmp);
  EXPECT_EQ(parser.Scan(0, kAny, 0, kAny, 0, kAny), 0) << "touches the border";
  _cell everything(0, 0, 0, 0, 0);
  _bitmap_parser again(bmp);
  // Scan refuses a component on the border, so the fill is started directly from an inner pixel.
  // Recursing once per pixel could go 849,382 calls deep.
  again.detect(everything, 700, 300);
  EXPECT_EQ(everything.count, 1418 * 599);
  EXPECT_EQ(everything.right, 1417);
  EXPECT_EQ(everything.bottom, 598);
}

TEST(Scan, ImageThatIsNotGrayHasNoCells) {
  ScratchDir dir;
  writeFile("white.bmp", bmp24(20, 20, [](int, int) { return Rgb{255, 255, 255}; }));
  // White pixels make no cells until the image is converted to gray. A parser without an image
  // answers 0 from all three calls.
  _bitmap colour("white.bmp");
  _bitmap_parser parser(colour);
  EXPECT_EQ(parser.Scan(0, kAny, 0, kAny, 0, kAny), 0);
  _bitmap_parser none;
  EXPECT_EQ(none.Scan(0, kAny, 0, kAny, 0, kAny), 0);
  EXPECT_EQ(none.Mark(), 0);
  EXPECT_EQ(none.Scan_points(), 0);
}

TEST(Mark, FillsTheBoxWithoutItsLastRowAndColumn) {
  _bitmap bmp = blackGray(30, 30);
  _bitmap_parser parser(bmp);
  parser.cells.push_back(_cell(10, 20, 5, 9, 0));
  EXPECT_EQ(parser.Mark(), 1);
  for (unsigned y = 0; y < 30; ++y)
    for (unsigned x = 0; x < 30; ++x) {
      const bool inside = y >= 10 && y <= 19 && x >= 5 && x <= 8;
      ASSERT_EQ(bmp.Get_gary_pix(x, y), inside ? 255 : 0) << x << "," << y;
    }
}

TEST(ScanPoints, OffsetsFromTheImageCentreInMicrometres) {
  _bitmap bmp = blackGray(1416, 597);
  _bitmap_parser parser(bmp);
  // The origin is (1416 / 2, 597 / 2) = (708, 298), truncated. Columns are divided by 6.5 and rows
  // by 3.6: (721 - 708) / 6.5 = 2 and (280 - 298) / 3.6 = -5.
  parser.cells.push_back(_cell(290, 306, 700, 716, 0));  // centre (708, 298)
  parser.cells.push_back(_cell(298, 298, 721, 721, 0));
  parser.cells.push_back(_cell(280, 280, 695, 695, 0));
  ASSERT_EQ(parser.Scan_points(), 3);
  const std::vector<_point> points = parser.Get_points();
  EXPECT_DOUBLE_EQ(points[0].Get_x(), 0.0);
  EXPECT_DOUBLE_EQ(points[0].Get_y(), 0.0);
  EXPECT_DOUBLE_EQ(points[1].Get_x(), 2.0);
  EXPECT_DOUBLE_EQ(points[2].Get_x(), -13 / 6.5);
  EXPECT_DOUBLE_EQ(points[2].Get_y(), -18 / 3.6);
}

TEST(Parser, CopiesReferToTheSameImage) {
  _bitmap bmp = blackGray(30, 30);
  _bitmap_parser parser(bmp);
  parser.cells.push_back(_cell(5, 7, 5, 7, 0));
  // The copy takes over the cell list but still refers to bmp, so marking through it whitens the
  // same image. That image must outlive the parsers made on it.
  _bitmap_parser copy = parser;
  copy.Mark();
  EXPECT_EQ(bmp.Get_gary_pix(5, 5), 255);
}

}  // namespace
