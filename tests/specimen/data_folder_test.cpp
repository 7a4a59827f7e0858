#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "imaging/bitmap_plus.h"
#include "specimen/rm_signal.h"

namespace {

std::string readText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DataFolder : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::ifstream("data/base.txt")) GTEST_SKIP() << "run from the project root";
  }
};

// Every signal file holds 1581 points on one ascending Raman-shift axis, with intensities the
// spectrum text keeps exactly: writing a read signal gives back the file byte for byte.
TEST_F(DataFolder, SignalFilesRoundTripThroughTheSpectrumText) {
  std::vector<std::string> names = {"data/base.txt"};
  for (int n = 1; n <= 60; ++n) names.push_back("data/rm_signal/" + std::to_string(n) + ".txt");
  const _rm_signal axis(names[0]);
  for (const std::string& name : names) {
    const _rm_signal s(name);
    EXPECT_EQ(s.toText(), readText(name)) << name;
    for (int i = 0; i < 1581; ++i) {
      ASSERT_EQ(s.get_dot(i).x, axis.get_dot(i).x) << name << " point " << i;
      ASSERT_GE(s.get_dot(i).y, 100.0f) << name;
      ASSERT_LE(s.get_dot(i).y, 60000.0f) << name;
      if (i) {
        ASSERT_GT(s.get_dot(i).x, s.get_dot(i - 1).x) << name;
      }
    }
  }
  EXPECT_NEAR(axis.get_dot(0).x, 1e7 / 532.06 - 1e7 / 535.0, 0.01);
  EXPECT_GT(axis.get_dot(1580).x, 2950.0f) << "the CH stretch region is on the axis";
}

float peakBetween(const _rm_signal& s, float lo, float hi) {
  float best = 0;
  for (int i = 0; i < 1581; ++i)
    if (s.get_dot(i).x >= lo && s.get_dot(i).x <= hi) best = std::max(best, s.get_dot(i).y);
  return best;
}

TEST_F(DataFolder, CellTypesDifferAndReplicatesResembleEachOther) {
  // Files 2, 8, 14, ... carry the carotenoid band at 1520 cm^-1; files 1, 7, ... do not.
  const _rm_signal pigmented("data/rm_signal/2.txt"), replicate("data/rm_signal/8.txt"), plain("data/rm_signal/1.txt");
  const auto contrast = [](const _rm_signal& s) { return peakBetween(s, 1510, 1530) / peakBetween(s, 1470, 1490); };
  EXPECT_GT(contrast(pigmented), 1.5f);
  EXPECT_GT(contrast(replicate), 1.5f);
  EXPECT_LT(contrast(plain), 1.2f);
  // The substrate band of the CaF2 slide dominates the background signal.
  const _rm_signal base("data/base.txt");
  EXPECT_GT(peakBetween(base, 315, 330), 3 * peakBetween(base, 400, 3000));
}

// Height of a band above the straight line between the signal at centre - 30 and centre + 30,
// averaged over all ten replicates of a type, relative to the protein 1004 band of the same cells.
float relativeBand(int type, float centre) {
  float sum = 0;
  for (int n = type; n <= 60; n += 6) {
    const _rm_signal s("data/rm_signal/" + std::to_string(n) + ".txt");
    const auto above = [&](float c) {
      const float left = peakBetween(s, c - 32, c - 28), right = peakBetween(s, c + 28, c + 32);
      return peakBetween(s, c - 4, c + 4) - (left + right) / 2;
    };
    sum += above(centre) / above(1004);
  }
  return sum / 10;
}

// The bands cells show at 532 nm, by type: protein CH2/CH3 deformation in all, resonance-enhanced
// cytochrome c in yeast (3) and mammalian cells (6) only, ergosterol in yeast only.
TEST_F(DataFolder, EachTypeCarriesItsBands) {
  struct Case {
    float band;
    std::vector<int> with, without;
  };
  const Case cases[] = {
      {1450, {1, 2, 3, 4, 5, 6}, {}},
      {750, {3, 6}, {1, 2, 4, 5}},
      {1585, {3, 6}, {2, 4}},
      {1602, {3}, {1, 2, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    for (int type : c.with) EXPECT_GT(relativeBand(type, c.band), 0.15f) << c.band << " in type " << type;
    for (int type : c.without) EXPECT_LT(relativeBand(type, c.band), 0.1f) << c.band << " in type " << type;
  }
}

TEST_F(DataFolder, PicturesAre24BitWithTransparentCorners) {
  const _bitmap_plus cell("data\\cell.bmp");
  EXPECT_EQ(cell.bit_count, 24);
  EXPECT_EQ(cell.Get_width(), 34);
  EXPECT_EQ(cell.Get_height(), 20);
  EXPECT_TRUE(cell.Get_Pix_RGB(0, 0) == _color(255, 255, 255));
  EXPECT_TRUE(cell.Get_Pix_RGB(33, 19) == _color(255, 255, 255));
  EXPECT_TRUE(cell.Get_Pix_RGB(17, 10) != _color(255, 255, 255));
  const _bitmap_plus slide("data\\bk1.bmp");
  EXPECT_EQ(slide.bit_count, 24);
  EXPECT_GE(slide.Get_width(), 2);
  EXPECT_GE(slide.Get_height(), 2);
}

}  // namespace
