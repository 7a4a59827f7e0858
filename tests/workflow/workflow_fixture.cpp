/*
 * Gives each workflow test a private scratch tree, with one folder as working directory and
 * another as drive C:, and drives the main window through its commands, dialogs and timers. SetUp
 * redirects both places before the window fixture starts, and TearDown undoes this in reverse. The
 * helpers enter settings through the real dialogs and check the resulting globals, then step the
 * runs by advancing the test clock and calling the timer handler directly, so no real time passes.
 */
#include "workflow_fixture.h"

#include <QAbstractButton>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "../imaging/bmp_fixture.h"
#include "platform/widgets/paths.h"
#include "resources/resource.h"

void WorkflowTest::SetUp() {
  projectRoot_ = std::filesystem::current_path();
  // Process id and test name together keep test processes running at the same time out of each
  // other's folders.
  scratch_ = std::filesystem::temp_directory_path() /
             ("celvane-workflow-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(scratch_);
  std::filesystem::create_directories(scratch_ / "cwd");
  std::filesystem::create_directories(scratch_ / "drive_c");
  // Relative reads such as data\bk1.bmp reach the project's files through this link, while other
  // relative writes stay in the scratch folder.
  std::filesystem::create_directory_symlink(projectRoot_ / "data", scratch_ / "cwd" / "data");
  std::filesystem::current_path(scratch_ / "cwd");
  previousDataRoot_ = platform::dataRoot();
  platform::setDataRoot((scratch_ / "drive_c").string());
  MainWindowTest::SetUp();
}

void WorkflowTest::TearDown() {
  MainWindowTest::TearDown();
  platform::setDataRoot(previousDataRoot_);
  // The working directory is moved out of the scratch tree before that is deleted. Deleting
  // removes the data link itself, not the folder it points to.
  std::filesystem::current_path(projectRoot_);
  std::error_code ec;
  std::filesystem::remove_all(scratch_, ec);
}

std::filesystem::path WorkflowTest::host(const std::string& windowsPath) { return platform::toHostPath(windowsPath); }

std::vector<std::string> WorkflowTest::filesIn(const std::string& folderOnDriveC) {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a folder that does not exist yields an empty list instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator(host("C:\\" + folderOnDriveC), ec))
    names.push_back(entry.path().filename().string());
  // Directory order is unspecified, and callers compare lists or take set differences, which need
  // sorted input.
  std::sort(names.begin(), names.end());
  return names;
}

std::string WorkflowTest::readFile(const std::filesystem::path& path) {
  // Binary mode keeps line endings as written; a file that cannot be opened reads as an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The levels are stored row by row, so there must be at least w * h of them.
void writeGrayPicture(const std::filesystem::path& path, int w, int h, const std::vector<std::uint8_t>& levels) {
  celvane::test::writeFile(path, celvane::test::bmp24(w, h, [&](int x, int y) {
                             const std::uint8_t v = levels[static_cast<std::size_t>(y) * w + x];
                             return celvane::test::Rgb{v, v, v};
                           }));
}

void WorkflowTest::confirm(platform::Dialog& dialog, int id, const std::string& text) {
  ASSERT_TRUE(dialog.isVisible());
  dialog.setItemText(id, text);
  auto* ok = qobject_cast<QAbstractButton*>(dialog.item(platform::kIdOk));
  ASSERT_NE(ok, nullptr);
  ok->click();
}

void WorkflowTest::setCellNumber(int cells) {
  command(res::kIdParaCellSet);
  confirm(dlg->m_dlgScell, 1073, std::to_string(cells));
  // A failed assertion in confirm returns only from confirm, so the global is checked here as
  // well.
  ASSERT_EQ(Cell_Number, cells);
}

void WorkflowTest::setCollectionNumber(int fields) {
  command(res::kIdParaCollectionNumber);
  confirm(dlg->m_dlgCollNumber, 1071, std::to_string(fields));
  ASSERT_EQ(C_Number, fields);
}

// Returns the number of the tick after which the status matched, or maxTicks + 1 if it never did:
// 13 for a limit of 12. A status left over from an earlier run would match at tick 1, so callers
// clear it first.
int WorkflowTest::tickUntil(const std::string& status, int maxTicks, int advanceMs) {
  for (int tick = 1; tick <= maxTicks; ++tick) {
    clock->advance(advanceMs);
    for (int timer = 1; timer <= 5; ++timer) dlg->OnTimer(timer);
    if (dlg->Status() == status) return tick;
  }
  return maxTicks + 1;
}

void WorkflowTest::positionFirstOfThreeFields() {
  setCellNumber(120);
  click(res::kIdcVideo);
  setCollectionNumber(3);
  click(res::kIdcPosition);
  clock->advance(1000);
  // A single call of timer 5 leaves the three-field run unfinished.
  dlg->OnTimer(5);
}
