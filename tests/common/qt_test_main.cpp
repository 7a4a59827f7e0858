// Runs the tests of a test executable inside one QApplication. Windows are created on Qt's
// offscreen platform unless QT_QPA_PLATFORM says otherwise (the Xvfb tests set xcb).

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <utility>

#include "app/host_hooks.h"
#include "platform/widgets/paths.h"
#include "platform/widgets/settings_store.h"

namespace {

// Every test starts on an empty drive C:, so that files one test leaves behind (in a folder another
// test records, say) cannot change another's result, whatever order or selection of tests runs.
class EmptyDriveBeforeEachTest : public ::testing::EmptyTestEventListener {
 public:
  explicit EmptyDriveBeforeEachTest(std::filesystem::path root) : root_(std::move(root)) {}
  void OnTestStart(const ::testing::TestInfo&) override {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(root_, ec))
      std::filesystem::remove_all(entry.path(), ec);
  }

 private:
  std::filesystem::path root_;
};

}  // namespace

int main(int argc, char** argv) {
  // Executables that drive real windows ask for the test display (CELVANE_TEST_X11=1); without
  // one they run offscreen and their cases skip.
  const char* display = std::getenv("CELVANE_TEST_DISPLAY");
  if (std::getenv("CELVANE_TEST_X11") && display && *display) {
    setenv("DISPLAY", display, 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Without a session bus, libdbus would try to start one for the X display ("autolaunch"),
  // leaving a bus daemon behind and its connection attempt unfreed: tests use no bus.
  if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  QApplication application(argc, argv);
  QApplication::setApplicationName("Celvane");

  // Every test executable gets a data root (drive C:) of its own.
  std::filesystem::path root = std::filesystem::temp_directory_path() /
                               ("celvane-drive-c-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  platform::setDataRoot(root.string());
  // The instrument's lasting settings too: a developer's own never reach a test, and a test's
  // never reach the developer.
  platform::setSettingsFolder(root.string() + "/settings");
  InstallHostHooks();

  // The program writes "all.bmp" into its working directory whenever a specimen is built: the
  // tests run in a scratch directory that sees the project's data folder, so that the project
  // tree stays clean.
  const std::filesystem::path project = std::filesystem::current_path();
  const std::filesystem::path work = root.string() + "-cwd";
  // A folder of this name is left over from an earlier process of the same number that did not
  // end cleanly; its link may point at a project folder that is gone.
  std::error_code staleError;
  std::filesystem::remove_all(work, staleError);
  std::filesystem::create_directories(work);
  std::error_code linkError;
  if (std::filesystem::exists(project / "data"))
    std::filesystem::create_directory_symlink(project / "data", work / "data", linkError);
  std::filesystem::current_path(work);

  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new EmptyDriveBeforeEachTest(root));
  int result = RUN_ALL_TESTS();
  std::filesystem::current_path(project);
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  std::filesystem::remove_all(work, ec);
  return result;
}
