// The real executable started without what it needs: its data folder, pictures it can read, or a
// data root it can write. It must say what is wrong on the error stream and end with a non-zero status, with no
// window left waiting for an answer.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int status = -1;
  std::string errors;
};

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Runs the workstation in `workingDirectory` with drive C: at `dataRoot`, offscreen and without
// message boxes; a run that does not end within the timeout counts as a hang (status 124).
ProgramRun runWorkstation(const fs::path& workingDirectory, const fs::path& dataRoot) {
  const fs::path errors = workingDirectory / "stderr.txt";
  const std::string command = "cd " + quoted(workingDirectory.string()) +
                              " && QT_QPA_PLATFORM=offscreen CELVANE_NO_MESSAGE_BOXES=1 CELVANE_DATA_ROOT=" +
                              quoted(dataRoot.string()) + " timeout 30 " + quoted(CELVANE_EXECUTABLE) +
                              " </dev/null >/dev/null 2>" + quoted(errors.string());
  ProgramRun run;
  const int status = std::system(command.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errors);
  std::stringstream text;
  text << in.rdbuf();
  run.errors = text.str();
  return run;
}

class StartupFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = fs::temp_directory_path() / ("celvane-startup-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(scratch_);
    fs::create_directories(scratch_ / "cwd");
  }
  void TearDown() override { fs::remove_all(scratch_); }

  // A data folder in the working directory that lacks `missing` (relative to data/), or has
  // everything when `missing` is empty.
  void copyDataWithout(const std::string& missing) {
    const fs::path source = fs::path(CELVANE_SOURCE_DIR) / "data";
    fs::copy(source, scratch_ / "cwd" / "data", fs::copy_options::recursive);
    if (!missing.empty()) { ASSERT_TRUE(fs::remove(scratch_ / "cwd" / "data" / missing)) << missing; }
  }

  fs::path scratch_;
};

TEST_F(StartupFaultTest, AMissingDataFileIsNamedAndEndsTheProgram) {
  struct Case {
    std::string missing;       // below data/; "" for no data folder at all
    std::string named;         // how the message names it
  };
  const Case cases[] = {
      {"", "data\\base.txt"},
      {"cell.bmp", "data\\cell.bmp"},
      {"rm_signal/37.txt", "data\\rm_signal\\37.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    fs::remove_all(scratch_ / "cwd" / "data");
    if (!c.missing.empty()) copyDataWithout(c.missing);
    const ProgramRun run = runWorkstation(scratch_ / "cwd", scratch_ / "drive_c");
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find("data file " + c.named + " is missing"), std::string::npos) << run.errors;
    // Nothing was written: the program ended before its window.
    EXPECT_FALSE(fs::exists(scratch_ / "cwd" / "all.bmp"));
  }
}

TEST_F(StartupFaultTest, ADataRootThatCannotBeWrittenIsNamedAndEndsTheProgram) {
  copyDataWithout("");
  // A data root below a plain file can be neither made nor written, whoever runs the test
  // (folder permissions would not stop root).
  std::ofstream(scratch_ / "a-file") << "not a folder";
  const fs::path root = scratch_ / "a-file" / "drive_c";
  const ProgramRun run = runWorkstation(scratch_ / "cwd", root);
  EXPECT_EQ(run.status, 1) << run.errors;
  EXPECT_NE(run.errors.find("The data folder " + root.string()), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("cannot be written"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("CELVANE_DATA_ROOT"), std::string::npos) << run.errors;
}

// The 54 header bytes of a bitmap declaring w x h pixels of `bits` bits, followed by `pixelBytes`
// zero bytes: whatever the header says, the file holds only what is written here.
void writeLyingBitmap(const fs::path& file, std::int32_t w, std::int32_t h, int bits, std::size_t pixelBytes) {
  std::string bytes(54 + pixelBytes, '\0');
  auto put = [&](std::size_t at, std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put(2, static_cast<std::uint32_t>(bytes.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(w), 4);
  put(22, static_cast<std::uint32_t>(h), 4);
  put(26, 1, 2);
  put(28, static_cast<std::uint32_t>(bits), 2);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(StartupFaultTest, APictureWhoseHeaderLiesIsNamedAndEndsTheProgram) {
  struct Case {
    const char* file;  // below data/
    std::int32_t w, h;
    int bits;
    std::size_t pixelBytes;
    const char* reason;  // a part of the message
  };
  const Case cases[] = {
      {"bk1.bmp", 8, 8, 65535, 0, "65535 bits per pixel"},
      {"bk1.bmp", 8, 8, 16, 128, "16 bits per pixel"},
      {"cell.bmp", 70, -4194309, 24, 126, "70 x -4194309 pixels"},
      {"cell.bmp", 0, 10, 24, 0, "0 x 10 pixels"},
      {"bk1.bmp", 6000, 1500, 24, 1000, "but the file holds only 1054"},
  };
  copyDataWithout("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const fs::path data = scratch_ / "cwd" / "data";
    const fs::path good = scratch_ / "good.bmp";
    fs::copy_file(data / c.file, good, fs::copy_options::overwrite_existing);
    writeLyingBitmap(data / c.file, c.w, c.h, c.bits, c.pixelBytes);
    const ProgramRun run = runWorkstation(scratch_ / "cwd", scratch_ / "drive_c");
    fs::copy_file(good, data / c.file, fs::copy_options::overwrite_existing);
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find("The specimen picture data\\" + std::string(c.file) + " cannot be used"),
              std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(scratch_ / "cwd" / "all.bmp"));
  }
}

}  // namespace
