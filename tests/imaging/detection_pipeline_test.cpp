#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "imaging/bitmap_parser.h"
#include "imaging/bitmap_plus.h"

namespace {

// The committed cell picture stamped on the committed slide colour must be found by the locate
// pipeline with its default limits: gray, edges, threshold 40, frame removal, then components of
// height 15..50, width 30..70 and 100..1000 pixels.
class DetectionPipeline : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("data/cell.bmp") || !std::filesystem::exists("data/bk1.bmp"))
      GTEST_SKIP() << "run from the project root (data/ not found)";
  }
};

std::vector<_point> locate(const _bitmap_plus& field) {
  _bitmap bmp = field;
  bmp.To_gary();
  bmp.To_boundry();
  bmp.To_binary(40);
  EXPECT_TRUE(bmp.Sub_image(1, 1, static_cast<unsigned>(bmp.width - 2), static_cast<unsigned>(bmp.height - 2)));
  _bitmap_parser parser(bmp);
  parser.Scan(15, 50, 30, 70, 100, 1000);
  parser.Mark();
  parser.Scan_points();
  return parser.Get_points();
}

TEST_F(DetectionPipeline, FindsEveryStampedCellOnceAtItsCentre) {
  _bitmap_plus field(1418, 599, "data\\bk1.bmp");
  std::vector<std::pair<int, int>> centres;
  for (int y : {40, 299, 450, 560})
    for (int x : {60, 300, 709, 1000, 1350}) centres.push_back({x, y});
  for (const auto& [x, y] : centres)
    field.Draw_Cell(static_cast<unsigned>(x), static_cast<unsigned>(y), 34, 20);

  const std::vector<_point> found = locate(field);
  EXPECT_EQ(found.size(), centres.size());
  for (const auto& [x, y] : centres) {
    // Stage position of the stamped centre, as the field answers it (709, 299 is its centre).
    const double ex = (x - 709) / 6.5, ey = (y - 299) / 3.6;
    int matches = 0;
    for (const _point& p : found)
      if (std::fabs(p.Get_x() - ex) <= 1.0 && std::fabs(p.Get_y() - ey) <= 1.0) ++matches;
    EXPECT_EQ(matches, 1) << "cell at pixel " << x << "," << y;
  }
}

TEST_F(DetectionPipeline, EmptySlideHasNoCells) {
  _bitmap_plus field(1418, 599, "data\\bk1.bmp");
  EXPECT_TRUE(locate(field).empty());
}

}  // namespace
