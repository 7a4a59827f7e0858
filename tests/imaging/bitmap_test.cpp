#include "imaging/bitmap.h"

#include <gtest/gtest.h>

#include "bmp_fixture.h"

namespace {

using celvane::test::bmp24;
using celvane::test::getLe;
using celvane::test::readFile;
using celvane::test::Rgb;
using celvane::test::ScratchDir;
using celvane::test::writeFile;

Rgb pattern(int x, int y) {
  return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x + y)};
}

TEST(BitmapLoad, ReadsHeadersAndRowsBottomFirstWhateverTheOffsetFieldSays) {
  ScratchDir dir;
  writeFile("img.bmp", bmp24(5, 3, pattern, /*dataOffsetField=*/999));
  _bitmap bmp("img.bmp");
  EXPECT_EQ(bmp.Get_width(), 5);
  EXPECT_EQ(bmp.Get_height(), 3);
  EXPECT_EQ(bmp.bit_count, 24);
  EXPECT_EQ(bmp.stride(), 16u);
  ASSERT_EQ(bmp.bmp_buffer.size(), 48u);
  // Pixel (4, 2): blue, green, red at byte 2 * 16 + 4 * 3.
  EXPECT_EQ(bmp.bmp_buffer[32 + 12], 6);
  EXPECT_EQ(bmp.bmp_buffer[32 + 13], 2);
  EXPECT_EQ(bmp.bmp_buffer[32 + 14], 4);
  EXPECT_EQ(bmp.file_header[0], 'B');
  EXPECT_EQ(bmp.Load_bmp("img.bmp"), 1);
}

TEST(BitmapLoad, StrideOfAWideRowCarriesTwoPaddingBytes) {
  ScratchDir dir;
  writeFile("wide.bmp", bmp24(1418, 2, pattern));
  _bitmap bmp("wide.bmp");
  EXPECT_EQ(bmp.stride(), 1418u * 3 + 2);
  bmp.To_gary();
  EXPECT_EQ(bmp.stride(), 1420u);
  EXPECT_EQ(bmp.bmp_buffer.size(), 2840u);
}

TEST(BitmapLoad, ShortFileReadsMissingPixelsAsZero) {
  ScratchDir dir;
  std::vector<std::uint8_t> bytes = bmp24(4, 4, [](int, int) { return Rgb{9, 9, 9}; });
  bytes.resize(54 + 12 + 5);  // the first row and a part of the second
  writeFile("short.bmp", bytes);
  _bitmap bmp("short.bmp");
  ASSERT_EQ(bmp.bmp_buffer.size(), 48u);
  EXPECT_EQ(bmp.bmp_buffer[16], 9);
  EXPECT_EQ(bmp.bmp_buffer[17], 0);
  EXPECT_EQ(bmp.bmp_buffer[47], 0);
}

TEST(BitmapLoad, TopDownRowsAreTurnedBottomFirst) {
  ScratchDir dir;
  std::vector<std::uint8_t> bytes = bmp24(2, 2, [](int, int y) { return Rgb{0, 0, static_cast<std::uint8_t>(y)}; });
  celvane::test::putLe(bytes, 22, static_cast<std::uint32_t>(-2), 4);
  writeFile("topdown.bmp", bytes);
  _bitmap bmp("topdown.bmp");
  EXPECT_EQ(bmp.Get_height(), 2);
  EXPECT_EQ(bmp.bmp_buffer[0], 1);  // the file's first row is the top of the picture
  EXPECT_EQ(bmp.bmp_buffer[8], 0);
}

TEST(BitmapLoad, UnsupportedOrCorruptHeaderGivesAnEmptyImage) {
  ScratchDir dir;
  std::vector<std::uint8_t> bytes = bmp24(2, 2, pattern);
  celvane::test::putLe(bytes, 18, 2000000000u, 4);  // would need gigabytes
  writeFile("huge.bmp", bytes);
  _bitmap bmp("huge.bmp");
  EXPECT_EQ(bmp.Get_width(), 0);
  EXPECT_TRUE(bmp.bmp_buffer.empty());
  EXPECT_EQ(bmp.Save_bmp("out.bmp"), 1);
}

TEST(BitmapSave, UpdatesSizesAndKeepsTheOtherHeaderFields) {
  ScratchDir dir;
  writeFile("in.bmp", bmp24(7, 5, pattern, 999));
  _bitmap bmp("in.bmp");
  ASSERT_TRUE(bmp.Sub_image(1, 1, 5, 3));  // 5 x 3, stride 16
  EXPECT_EQ(bmp.Save_bmp("out.bmp"), 0);
  const std::vector<std::uint8_t> d = readFile("out.bmp");
  ASSERT_EQ(d.size(), 54u + 48u);
  EXPECT_EQ(getLe(d, 2, 4), 102u);
  EXPECT_EQ(getLe(d, 10, 4), 54u);
  EXPECT_EQ(getLe(d, 18, 4), 5u);
  EXPECT_EQ(getLe(d, 22, 4), 3u);
  EXPECT_EQ(getLe(d, 28, 2), 24u);
  EXPECT_EQ(getLe(d, 34, 4), 48u);
  EXPECT_EQ(getLe(d, 38, 4), 1234u);
  EXPECT_EQ(getLe(d, 42, 4), 5678u);
  EXPECT_EQ(getLe(d, 26, 2), 1u);
  // Bottom left pixel of the cut is (1, 1) of the source.
  EXPECT_EQ(d[54], 2);
  EXPECT_EQ(d[55], 1);
  EXPECT_EQ(d[56], 1);
}

TEST(BitmapSave, GrayImageIsWrittenWithItsPalette) {
  ScratchDir dir;
  writeFile("in.bmp", bmp24(6, 2, [](int, int) { return Rgb{255, 255, 255}; }));
  _bitmap bmp("in.bmp");
  bmp.To_gary();
  ASSERT_EQ(bmp.Save_bmp("gray.bmp"), 0);
  const std::vector<std::uint8_t> d = readFile("gray.bmp");
  ASSERT_EQ(d.size(), 1078u + 8u * 2);
  EXPECT_EQ(getLe(d, 2, 4), 1094u);
  EXPECT_EQ(getLe(d, 10, 4), 1078u);
  EXPECT_EQ(getLe(d, 28, 2), 8u);
  EXPECT_EQ(getLe(d, 34, 4), 16u);
  EXPECT_EQ(getLe(d, 38, 4), 1234u);
  EXPECT_EQ(d[54 + 4 * 200], 200);  // palette entry 200 is (200, 200, 200, 0)
  EXPECT_EQ(d[54 + 4 * 200 + 3], 0);
  EXPECT_EQ(d[1078], 255);
  EXPECT_EQ(d[1078 + 6], 0);  // padding

  _bitmap back("gray.bmp");
  EXPECT_EQ(back.bit_count, 8);
  EXPECT_EQ(back.bmp_buffer, bmp.bmp_buffer);
  EXPECT_EQ(back.palette, bmp.palette);
}

TEST(BitmapSave, EmptyImageIsRefusedWithoutWritingAFile) {
  ScratchDir dir;
  _bitmap bmp;
  testing::internal::CaptureStderr();
  EXPECT_EQ(bmp.Save_bmp("empty.bmp"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Buffer is empty\n");
  EXPECT_FALSE(std::filesystem::exists("empty.bmp"));
}

TEST(BitmapDeathTest, MissingFileEndsTheProcessWithStatusOne) {
  ScratchDir dir;
  EXPECT_EXIT(_bitmap("data\\missing.bmp"), testing::ExitedWithCode(1), "Open input file error");
}

TEST(BitmapDeathTest, FileThatCannotBeCreatedEndsTheProcessWithStatusOne) {
  ScratchDir dir;
  writeFile("in.bmp", bmp24(2, 2, pattern));
  _bitmap bmp("in.bmp");
  EXPECT_EXIT(bmp.Save_bmp("no\\such\\folder\\out.bmp"), testing::ExitedWithCode(1), "Open input file error");
}

TEST(BitmapGrayAccess, ReadsAndWritesOnlyInsideAGrayImage) {
  ScratchDir dir;
  writeFile("in.bmp", bmp24(3, 2, [](int, int) { return Rgb{200, 200, 200}; }));
  _bitmap bmp("in.bmp");
  EXPECT_EQ(bmp.Get_gary_pix(1, 1), 0) << "colour images have no gray level";
  EXPECT_FALSE(bmp.Set_gary_pix(5, 1, 1));
  bmp.To_gary();
  EXPECT_EQ(bmp.Get_gary_pix(1, 1), 200);
  EXPECT_TRUE(bmp.Set_gary_pix(7, 2, 1));
  EXPECT_EQ(bmp.Get_gary_pix(2, 1), 7);
  EXPECT_FALSE(bmp.Set_gary_pix(7, 3, 1));
  EXPECT_FALSE(bmp.Set_gary_pix(7, static_cast<unsigned>(-1), 0));
  EXPECT_EQ(bmp.Get_gary_pix(0, 2), 0);
}

}  // namespace
