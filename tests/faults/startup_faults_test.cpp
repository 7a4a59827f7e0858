// The real executable started without what it needs: its data folder, or a data root it can
// write. It must say what is wrong on the error stream and end with a non-zero status, with no
// window left waiting for an answer.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
    if (!missing.empty()) ASSERT_TRUE(fs::remove(scratch_ / "cwd" / "data" / missing)) << missing;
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

}  // namespace
