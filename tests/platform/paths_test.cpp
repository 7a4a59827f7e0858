/*
 * Checks the translation between Windows paths and host paths in both directions, against a fixed
 * data root that need not exist because the paths are handled as text.
 */
#include <gtest/gtest.h>

#include "platform/widgets/paths.h"

namespace {

class PathsTest : public ::testing::Test {
 protected:
  // The data root is shared by the whole program, so it is saved here and put back in TearDown;
  // otherwise later tests would work under the wrong root.
  void SetUp() override {
    saved_ = platform::dataRoot();
    platform::setDataRoot("/srv/celvane/drive_c");
  }
  void TearDown() override { platform::setDataRoot(saved_); }
  std::string saved_;
};

struct HostCase {
  const char* windows;
  const char* host;
};

TEST_F(PathsTest, WindowsPathsMapOntoTheHostAsWineDoes) {
  const HostCase cases[] = {
      {"C://Spectrum//13-5-7.txt", "/srv/celvane/drive_c/Spectrum/13-5-7.txt"},
      {"C:\\Picture\\Picture-1-2-3.bmp", "/srv/celvane/drive_c/Picture/Picture-1-2-3.bmp"},
      {"c:\\", "/srv/celvane/drive_c"},
      {"C:", "/srv/celvane/drive_c"},
      {"Z:\\home\\user\\a.txt", "/home/user/a.txt"},
      {"Z:", "/"},
      {"D:\\x.txt", "/srv/celvane/drive_d/x.txt"},
      {"data\\base.txt", "data/base.txt"},
      {"data\\rm_signal\\7.txt", "data/rm_signal/7.txt"},
      {"all.bmp", "all.bmp"},
      {"\\*.*", "/srv/celvane/drive_c/*.*"},
      {"folder\\\\\\name", "folder/name"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::toHostPath(c.windows), c.host) << c.windows;
}

TEST_F(PathsTest, HostPathsComeBackOnDriveCUnderTheRootAndOnZElsewhere) {
  EXPECT_EQ(platform::toWindowsPath("/srv/celvane/drive_c/Spectrum/a.txt"), "C:\\Spectrum\\a.txt");
  EXPECT_EQ(platform::toWindowsPath("/srv/celvane/drive_c"), "C:\\");
  // The root must match as a whole folder name: "drive_cx" merely begins with the same letters, so
  // it goes to Z.
  EXPECT_EQ(platform::toWindowsPath("/srv/celvane/drive_cx/a.txt"), "Z:\\srv\\celvane\\drive_cx\\a.txt");
  // The ".." is resolved first, removing "x".
  EXPECT_EQ(platform::toWindowsPath("/tmp/x/../y.txt"), "Z:\\tmp\\y.txt");
}

TEST_F(PathsTest, RoundTripThroughBothDirections) {
  for (const char* p : {"C:\\Mark\\Mark-1-2-3.bmp", "Z:\\tmp\\spectra\\b.txt"})
    EXPECT_EQ(platform::toWindowsPath(platform::toHostPath(p)), p);
}

}  // namespace
