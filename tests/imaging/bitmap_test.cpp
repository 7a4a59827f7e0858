/*
 * Runs _bitmap against BMP files that bmp24 builds byte by byte, so the reader and writer are
 * checked against a layout they did not produce. Most tests open a ScratchDir first, because the
 * file names are relative and have to land in a temporary working directory. They write a file,
 * load it and compare the public fields, or save the image and read the raw bytes back at fixed
 * header offsets. The refusal tests pin down the return values, the messages and the empty state
 * an image is left in.
 */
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

// Red is x, green is y and blue is x + y, so a swapped channel or a shifted pixel gives a
// different value. The casts wrap at 256, which matters only for the wide picture.
Rgb pattern(int x, int y) {
  return {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x + y)};
}

// Five pixels take 15 bytes, padded to a stride of 16, and three rows make 48. The offset field's
// 999 lies past the end of this 102-byte file, so the pixels can be right only if they are read
// from directly behind the headers.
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
  // Load_bmp returns 1 for success, the reverse of Save_bmp, which returns 0. This call also loads
  // into an object that already holds an image.
  EXPECT_EQ(bmp.Load_bmp("img.bmp"), 1);
}

TEST(BitmapLoad, StrideOfAWideRowCarriesTwoPaddingBytes) {
  ScratchDir dir;
  writeFile("wide.bmp", bmp24(1418, 2, pattern));
  _bitmap bmp("wide.bmp");
  // 1418 * 3 is 4254, which leaves 2 over a multiple of 4, hence two padding bytes. In gray the
  // row is 1418 bytes and again needs two.
  EXPECT_EQ(bmp.stride(), 1418u * 3 + 2);
  bmp.To_gary();
  EXPECT_EQ(bmp.stride(), 1420u);
  EXPECT_EQ(bmp.bmp_buffer.size(), 2840u);
}

TEST(BitmapLoad, TopDownRowsAreTurnedBottomFirst) {
  ScratchDir dir;
  std::vector<std::uint8_t> bytes = bmp24(2, 2, [](int, int y) { return Rgb{0, 0, static_cast<std::uint8_t>(y)}; });
  // Offset 22 is the height field; a negative height marks rows stored top first. Get_height still
  // answers the positive count.
  celvane::test::putLe(bytes, 22, static_cast<std::uint32_t>(-2), 4);
  writeFile("topdown.bmp", bytes);
  _bitmap bmp("topdown.bmp");
  EXPECT_EQ(bmp.Get_height(), 2);
  EXPECT_EQ(bmp.bmp_buffer[0], 1);  // the file's first row is the top of the picture
  EXPECT_EQ(bmp.bmp_buffer[8], 0);
}

TEST(BitmapLoad, HeaderThatLiesIsRefusedWithAnEmptyImage) {
  struct Case {
    const char* what;
    // Since 0 stands for no change, a case cannot alter the byte at offset 0.
    std::size_t fieldAt;  // file offset of the header field changed, 0 for none
    std::uint32_t value;
    int size;
    std::size_t fileSize;  // the file is cut to this many bytes, 0 to keep it whole
    const char* reason;    // a part of fileProblem's phrase
  };
  // A 4 x 4 24-bit picture: 54 + 4 rows x 12 bytes = 102 bytes.
  const Case cases[] = {
      {"bit count 65535", 28, 65535, 2, 0, "65535 bits per pixel"},
      {"bit count 16", 28, 16, 2, 0, "16 bits per pixel"},
      {"zero width", 18, 0, 4, 0, "0 x 4 pixels"},
      {"negative width", 18, static_cast<std::uint32_t>(-4), 4, 0, "-4 x 4 pixels"},
      {"zero height", 22, 0, 4, 0, "4 x 0 pixels"},
      {"width the file cannot hold", 18, 2000000000u, 4, 0, "2000000000 x 4 pixels"},
      {"top-down rows the file cannot hold", 22, static_cast<std::uint32_t>(-4194309), 4, 0,
       "4 x -4194309 pixels at 24 bits, 50331762 bytes in all, but the file holds only 102"},
      {"a row missing", 0, 0, 0, 102 - 12, "102 bytes in all, but the file holds only 90"},
      {"8 bits without room for the palette", 28, 8, 2, 0, "1094 bytes in all, but the file holds only 102"},
      {"shorter than the headers", 0, 0, 0, 30, "holds 30 bytes"},
  };
  // Two of the expected sums: 4194309 rows of 12 bytes plus 54 give 50331762, and at 8 bits the
  // file needs 54 + 1024 palette bytes + 4 rows of 4, which is 1094.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    std::vector<std::uint8_t> bytes = bmp24(4, 4, pattern);
    if (c.fieldAt) celvane::test::putLe(bytes, c.fieldAt, c.value, c.size);
    if (c.fileSize) bytes.resize(c.fileSize);
    writeFile("lie.bmp", bytes);
    EXPECT_NE(_bitmap::fileProblem("lie.bmp").find(c.reason), std::string::npos) << _bitmap::fileProblem("lie.bmp");
    _bitmap bmp;
    EXPECT_EQ(bmp.Load_bmp("lie.bmp"), 0);
    EXPECT_EQ(bmp.Get_width(), 0);
    EXPECT_EQ(bmp.Get_height(), 0);
    EXPECT_EQ(bmp.bit_count, 0);
    EXPECT_TRUE(bmp.bmp_buffer.empty());
    // The refused load leaves nothing to write, so saving fails with 1 as it does for an image
    // that was never loaded.
    EXPECT_EQ(bmp.Save_bmp("out.bmp"), 1);
  }
}

TEST(BitmapLoad, HeaderThatTellsTheTruthHasNoProblem) {
  ScratchDir dir;
  writeFile("ok.bmp", bmp24(4, 4, pattern));
  EXPECT_EQ(_bitmap::fileProblem("ok.bmp"), "");
  std::vector<std::uint8_t> bytes = bmp24(4, 4, pattern);
  // The size test is a lower bound: 103 bytes are accepted where the header accounts for 102.
  bytes.push_back(0);  // trailing bytes are harmless
  writeFile("ok.bmp", bytes);
  EXPECT_EQ(_bitmap::fileProblem("ok.bmp"), "");
  EXPECT_EQ(_bitmap::fileProblem("missing.bmp"), "the file cannot be opened");
}

TEST(BitmapSave, UpdatesSizesAndKeepsTheOtherHeaderFields) {
  ScratchDir dir;
  // The input carries a wrong data offset, 999, so the 54 found in the output must come from the
  // save and not from the kept header.
  writeFile("in.bmp", bmp24(7, 5, pattern, 999));
  _bitmap bmp("in.bmp");
  ASSERT_TRUE(bmp.Sub_image(1, 1, 5, 3));  // 5 x 3, stride 16
  EXPECT_EQ(bmp.Save_bmp("out.bmp"), 0);
  const std::vector<std::uint8_t> d = readFile("out.bmp");
  ASSERT_EQ(d.size(), 54u + 48u);
  // File size 54 + 48 = 102; the image size at offset 34 counts the 48 pixel bytes alone. The 1234
  // and 5678 are the resolution fields carried over from the input.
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
  // The 1024-byte palette moves the pixels from 54 to 1078. Six gray pixels pad to a stride of 8,
  // so two rows add 16 bytes.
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

  // Loading the result again shows that reader and writer agree on where the palette ends and the
  // pixels begin.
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
  // The constructor exits the process on a missing file, so the statement runs in a child process
  // and its stderr is matched there. Load_bmp and fileProblem report a bad file to the caller
  // instead.
  EXPECT_EXIT(_bitmap("data\\missing.bmp"), testing::ExitedWithCode(1), "Open input file error");
}

TEST(BitmapSave, AFileThatCannotBeCreatedIsReportedWithItsReason) {
  ScratchDir dir;
  writeFile("in.bmp", bmp24(2, 2, pattern));
  _bitmap bmp("in.bmp");
  // save returns the reason as a Status; Save_bmp prints that same message with a newline and
  // returns 1. The missing folder is not created on the way.
  const celvane::Status saved = bmp.save("no\\such\\folder\\out.bmp");
  EXPECT_EQ(saved.message(), "cannot write no\\such\\folder\\out.bmp: No such file or directory");
  testing::internal::CaptureStderr();
  EXPECT_EQ(bmp.Save_bmp("no\\such\\folder\\out.bmp"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), saved.message() + "\n");
  EXPECT_FALSE(std::filesystem::exists("no"));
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
  // x = 3 is outside the 3-pixel row although the 4-byte stride has a padding byte there, so the
  // limit is the width and not the stride.
  EXPECT_FALSE(bmp.Set_gary_pix(7, 3, 1));
  // -1 becomes the largest unsigned value, which a check that adds to x before comparing could
  // wrap past.
  EXPECT_FALSE(bmp.Set_gary_pix(7, static_cast<unsigned>(-1), 0));
  EXPECT_EQ(bmp.Get_gary_pix(0, 2), 0);
}

}  // namespace
