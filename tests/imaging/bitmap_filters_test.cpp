/*
 * Checks how _bitmap turns a colour picture into gray levels and then convolves, finds edges,
 * thresholds and crops. All but one of the tests load their picture through load24 or gray, run
 * the operation and read levels back with Get_gary_pix or straight from bmp_buffer. To_gary has to
 * run first, since the other operations are used here on 8-bit images. Rows are stored bottom up,
 * so y = 0 is the lowest row on screen, and a stored row is padded to a multiple of four bytes.
 */
#include <gtest/gtest.h>

#include "bmp_fixture.h"
#include "imaging/bitmap.h"

namespace {

using celvane::test::bmp24;
using celvane::test::Rgb;
using celvane::test::ScratchDir;
using celvane::test::writeFile;

_bitmap load24(int w, int h, const std::function<Rgb(int, int)>& pixel) {
  ScratchDir dir;
  writeFile("img.bmp", bmp24(w, h, pixel));
  return _bitmap("img.bmp");
}

// A gray image whose levels are given row by row, top row of the picture first.
_bitmap gray(const std::vector<std::vector<int>>& topFirst) {
  // Pixel row y counts from the bottom, so it is taken from row h - 1 - y of the list: with three
  // rows, y = 0 reads topFirst[2]. The list needs at least one row, all of equal length.
  const int h = static_cast<int>(topFirst.size());
  const int w = static_cast<int>(topFirst[0].size());
  _bitmap bmp = load24(w, h, [&](int x, int y) {
    const auto v = static_cast<std::uint8_t>(topFirst[static_cast<std::size_t>(h - 1 - y)][static_cast<std::size_t>(x)]);
    return Rgb{v, v, v};
  });
  bmp.To_gary();
  // The levels are written again after the conversion because the truncated weighting can lose
  // one: 41 in all three channels comes out as 40.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      bmp.Set_gary_pix(static_cast<std::uint8_t>(topFirst[static_cast<std::size_t>(h - 1 - y)][static_cast<std::size_t>(x)]),
                       static_cast<unsigned>(x), static_cast<unsigned>(y));
  return bmp;
}

struct GrayCase {
  Rgb colour;
  int level;
};

std::ostream& operator<<(std::ostream& os, const GrayCase& c) {
  return os << "rgb(" << int(c.colour.r) << "," << int(c.colour.g) << "," << int(c.colour.b) << ")->" << c.level;
}

class ToGary : public testing::TestWithParam<GrayCase> {};

TEST_P(ToGary, WeighsRedGreenBlueAndTruncates) {
  const Rgb c = GetParam().colour;
  // Three pixels wide so that the gray row needs padding: three bytes are filled up to four, which
  // makes byte 3 the padding.
  _bitmap bmp = load24(3, 1, [&](int, int) { return c; });
  EXPECT_EQ(bmp.To_gary(), 0);
  EXPECT_EQ(bmp.bit_count, 8);
  EXPECT_EQ(bmp.Get_gary_pix(2, 0), GetParam().level);
  EXPECT_EQ(bmp.bmp_buffer[3], 0) << "padding";
}

// Equal channels need not keep their value. In double precision the three weights add up to just
// under 1, so 1 gives 0 and 41 gives 40, while 100 and 255 come out whole.
INSTANTIATE_TEST_SUITE_P(Colours, ToGary,
                         testing::Values(GrayCase{{255, 255, 255}, 255}, GrayCase{{1, 1, 1}, 0},
                                         GrayCase{{0, 0, 0}, 0}, GrayCase{{100, 0, 0}, 30},
                                         GrayCase{{0, 100, 0}, 59}, GrayCase{{0, 0, 100}, 11},
                                         GrayCase{{10, 20, 30}, 18},  // 3 + 11.8 + 3.3
                                         GrayCase{{200, 200, 200}, 200}, GrayCase{{100, 100, 100}, 100},
                                         GrayCase{{41, 41, 41}, 40}));

TEST(ToGaryPalette, IsTheGrayRamp) {
  _bitmap bmp = load24(1, 1, [](int, int) { return Rgb{}; });
  bmp.To_gary();
  ASSERT_EQ(bmp.palette.size(), 1024u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(bmp.palette[4 * i], i);
    EXPECT_EQ(bmp.palette[4 * i + 2], i);
    EXPECT_EQ(bmp.palette[4 * i + 3], 0);
  }
}

TEST(ToGaryAllColours, TakeTheDoubleSumTruncated) {
  // All 2^24 colours, one per pixel of a 4096 x 4096 picture, against the weighted sum written
  // out in double precision (red, green, blue in that order) and truncated.
  _bitmap bmp;
  // Width and bit_count must be set before stride() is asked. A row of 4096 * 3 = 12288 bytes
  // needs no padding, so colour c sits at byte 3 * c and, once converted, at byte c.
  bmp.width = bmp.height = 4096;
  bmp.bit_count = 24;
  bmp.bmp_buffer.resize(bmp.stride() * 4096);
  for (std::uint32_t c = 0; c < (1u << 24); ++c) {
    bmp.bmp_buffer[3 * c] = static_cast<std::uint8_t>(c);             // blue
    bmp.bmp_buffer[3 * c + 1] = static_cast<std::uint8_t>(c >> 8);    // green
    bmp.bmp_buffer[3 * c + 2] = static_cast<std::uint8_t>(c >> 16);   // red
  }
  bmp.To_gary();
  ASSERT_EQ(bmp.bmp_buffer.size(), 4096u * 4096u);
  for (std::uint32_t c = 0; c < (1u << 24); ++c) {
    const double r = c >> 16, g = (c >> 8) & 255, b = c & 255;
    const auto expected = static_cast<std::uint8_t>(0.3 * r + 0.59 * g + 0.11 * b);
    if (bmp.bmp_buffer[c] != expected) {
      ADD_FAILURE() << "rgb(" << r << "," << g << "," << b << ") gave " << int(bmp.bmp_buffer[c]) << ", not "
                    << int(expected);
      break;
    }
  }
}

TEST(Convolution, LaysTheKernelOverThePictureUnflippedWithRowZeroOnTop) {
  _bitmap bmp = gray({{1, 2, 3, 4},  //
                      {5, 6, 7, 8},
                      {9, 10, 11, 12}});
  // Only the top left weight: each output takes the pixel up and to the left of it on screen.
  const float kernel[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<std::uint8_t> out(bmp.stride() * 3);
  // The 3 x 3 kernel centred at (1, 1) fits over only two pixels of a 4 x 3 picture, hence the 2.
  // At (1, 1), level 6, it must pick the 1; a flipped kernel would pick 11, one laid bottom up 9.
  EXPECT_EQ(bmp.Convolution(out.data(), 3, 3, 1, 1, kernel, 1.0f), 2u);
  const std::size_t s = bmp.stride();
  EXPECT_EQ(out[1 * s + 1], 1);  // middle row of the picture is stored row 1
  EXPECT_EQ(out[1 * s + 2], 2);
  EXPECT_EQ(out[1 * s + 0], 5) << "uncovered pixels keep their level";
  EXPECT_EQ(out[2 * s + 1], 2);
  EXPECT_EQ(bmp.Get_gary_pix(1, 1), 6) << "the image itself is unchanged";
}

TEST(Convolution, TakesTheMagnitudeRoundsHalfUpAndCapsAt255) {
  _bitmap bmp = gray({{3, 1, 100}});
  const float pick[1] = {-1};
  std::vector<std::uint8_t> out(bmp.stride());
  // The scale is applied before the rounding: 3 * -1 * 0.5 = -1.5 gives 2. With a scale of 3,
  // level 100 reaches 300 and is capped at 255.
  EXPECT_EQ(bmp.Convolution(out.data(), 1, 1, 0, 0, pick, 0.5f), 3u);
  EXPECT_EQ(out[0], 2);   // |-1.5| rounds up
  EXPECT_EQ(out[1], 1);   // 0.5 rounds up
  EXPECT_EQ(out[2], 50);
  EXPECT_EQ(bmp.Convolution(out.data(), 1, 1, 0, 0, pick, 3.0f), 3u);
  EXPECT_EQ(out[2], 255);
  EXPECT_EQ(out[0], 9);
}

TEST(ToBoundry, UniformImageHasNoEdgesInsideItsFrame) {
  _bitmap bmp = load24(6, 5, [](int, int) { return Rgb{120, 120, 120}; });
  bmp.To_gary();
  const int level = bmp.Get_gary_pix(0, 0);
  // Twice the 4 x 3 = 12 inner pixels, there being two gradients. The frame pixels have no full
  // neighbourhood and keep their gray level.
  EXPECT_EQ(bmp.To_boundry(), 2u * 4 * 3);
  for (unsigned y = 0; y < 5; ++y)
    for (unsigned x = 0; x < 6; ++x) {
      const bool frame = x == 0 || y == 0 || x == 5 || y == 4;
      EXPECT_EQ(bmp.Get_gary_pix(x, y), frame ? level : 0) << x << "," << y;
    }
}

TEST(ToBoundry, StrengthIsTheLargerSobelGradientNotTheirNorm) {
  // A vertical step of 10 gives a horizontal gradient of 40 on both sides of it.
  _bitmap step = gray({{0, 0, 0, 10, 10, 10}, {0, 0, 0, 10, 10, 10}, {0, 0, 0, 10, 10, 10}, {0, 0, 0, 10, 10, 10}});
  // The Sobel weights 1, 2, 1 turn the step into 10 + 20 + 10 = 40. Columns 1 and 4 have equal
  // neighbours left and right and give 0.
  step.To_boundry();
  EXPECT_EQ(step.Get_gary_pix(1, 1), 0);
  EXPECT_EQ(step.Get_gary_pix(2, 1), 40);
  EXPECT_EQ(step.Get_gary_pix(3, 2), 40);
  EXPECT_EQ(step.Get_gary_pix(4, 2), 0);
  // Both gradients 20: the larger is 20, where the norm would be 28 and the sum 40.
  _bitmap corner = gray({{0, 0, 0}, {0, 0, 10}, {0, 10, 0}});
  corner.To_boundry();
  EXPECT_EQ(corner.Get_gary_pix(1, 1), 20);
  _bitmap strong = gray({{0, 0, 200}, {0, 0, 200}, {0, 0, 200}});
  strong.To_boundry();
  EXPECT_EQ(strong.Get_gary_pix(1, 1), 255);
}

TEST(ToBinary, LevelsAboveTheThresholdBecomeWhite) {
  // The comparison is strict, so level 40 turns black at threshold 40. Five pixels sit in a row of
  // eight bytes, so byte 5 is the first that must stay untouched.
  _bitmap bmp = gray({{0, 39, 40, 41, 255}});
  EXPECT_EQ(bmp.To_binary(40), 5u);
  const int expected[5] = {0, 0, 0, 255, 255};
  for (unsigned x = 0; x < 5; ++x) EXPECT_EQ(bmp.Get_gary_pix(x, 0), expected[x]);
  EXPECT_EQ(bmp.bmp_buffer[5], 0) << "padding";
}

TEST(SubImage, RemovesTheOnePixelFrameOfAFieldImage) {
  _bitmap bmp = load24(1418, 599, [](int x, int y) {
    return Rgb{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
  });
  bmp.To_gary();
  const std::uint8_t inner = bmp.Get_gary_pix(1, 1);
  const std::uint8_t far = bmp.Get_gary_pix(1416, 597);
  // Both corners are inclusive: columns 1 to 1416 make a width of 1416, and pixel (1416, 597) ends
  // up at (1415, 596). The stride shrinks from 1420 to 1416.
  ASSERT_TRUE(bmp.Sub_image(1, 1, 1416, 597));
  EXPECT_EQ(bmp.Get_width(), 1416);
  EXPECT_EQ(bmp.Get_height(), 597);
  EXPECT_EQ(bmp.stride(), 1416u);
  EXPECT_EQ(bmp.Get_gary_pix(0, 0), inner);
  EXPECT_EQ(bmp.Get_gary_pix(1415, 596), far);
  EXPECT_EQ(bmp.palette.size(), 1024u);
}

TEST(SubImage, RectangleOutsideOrReversedChangesNothing) {
  _bitmap bmp = gray({{1, 2, 3}, {4, 5, 6}});
  const std::vector<std::uint8_t> before = bmp.bmp_buffer;
  // The last valid corner of this 3 x 2 image is (2, 1). The four calls break one rule each: right
  // edge, top edge, columns reversed, rows reversed.
  EXPECT_FALSE(bmp.Sub_image(0, 0, 3, 1));
  EXPECT_FALSE(bmp.Sub_image(0, 0, 2, 2));
  EXPECT_FALSE(bmp.Sub_image(2, 0, 1, 1));
  EXPECT_FALSE(bmp.Sub_image(0, 1, 1, 0));
  EXPECT_EQ(bmp.bmp_buffer, before);
  EXPECT_TRUE(bmp.Sub_image(1, 1, 2, 1));
  EXPECT_EQ(bmp.Get_width(), 2);
  EXPECT_EQ(bmp.Get_gary_pix(0, 0), 2);  // stored row 1 is the top row of the picture
}

}  // namespace
