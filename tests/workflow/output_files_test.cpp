// Names of the files a run writes: the time stamp, and the stamp that replaces no earlier file.

#include <fstream>

#include "acquisition/output_files.h"
#include "workflow_fixture.h"

namespace {

TEST(TimeStamp, IsHourMinuteSecondWithoutLeadingZeros) {
  struct Case {
    platform::TimeOfDay time;
    const char* stamp;
  } cases[] = {{{0, 0, 0}, "0-0-0"}, {{13, 5, 7}, "13-5-7"}, {{9, 10, 59}, "9-10-59"}, {{23, 59, 59}, "23-59-59"}};
  for (const Case& c : cases) EXPECT_EQ(acquisition::timeStamp(c.time), c.stamp);
}

// A stamp counts as free only if no name in the group exists with it; otherwise suffixes are tried
// from _2 upwards.
TEST_F(WorkflowTest, UnusedStampSkipsNamesTakenByAnyFileOfTheGroup) {
  const acquisition::StampedName spectrum{"C://Spectrum//", ".txt"};
  const acquisition::StampedName picture{"C://Picture//Picture-", ".bmp"};
  EXPECT_EQ(acquisition::unusedStamp("9-5-3", {spectrum, picture}), "9-5-3") << "nothing there yet";

  // The folders must exist first, because an ofstream does not create them.
  ASSERT_TRUE(acquisition::ensureWritableFolder("C://Spectrum"));
  ASSERT_TRUE(acquisition::ensureWritableFolder("C://Picture"));
  std::ofstream(host("C://Spectrum//9-5-3.txt")) << "x";
  std::ofstream(host("C://Picture//Picture-9-5-3_2.bmp")) << "x";
  // The plain stamp is taken by the spectrum and _2 by the picture, so the pair gets _3, while the
  // spectrum alone below can still have _2.
  EXPECT_EQ(acquisition::unusedStamp("9-5-3", {spectrum, picture}), "9-5-3_3")
      << "_2 is free for the spectrum but not for its picture";
  EXPECT_EQ(acquisition::unusedStamp("9-5-3", {spectrum}), "9-5-3_2");
  EXPECT_EQ(acquisition::unusedStamp("9-5-4", {spectrum, picture}), "9-5-4");
}

TEST_F(WorkflowTest, WritableFolderIsCreatedAndProbedWithoutATrace) {
  EXPECT_TRUE(acquisition::ensureWritableFolder("C://Mark"));
  EXPECT_TRUE(std::filesystem::is_directory(host("C://Mark")));
  EXPECT_TRUE(filesIn("Mark").empty()) << "the probe file is removed";

  // With a regular file holding the name, no folder can be made there; the last check covers a
  // folder whose parent is missing too.
  std::ofstream(host("C://Spectrum")) << "a file where the folder should be";
  EXPECT_FALSE(acquisition::ensureWritableFolder("C://Spectrum"));
  EXPECT_FALSE(acquisition::ensureWritableFolder("C://missing//deeper"));
}

}  // namespace
