// The file dialogs open where their kind of dialog was last confirmed, from one start to the next.

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "platform/widgets/paths.h"
#include "platform/widgets/recent_folders.h"
#include "platform/widgets/settings_store.h"

namespace {

class RecentFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps runs that go on at the same time out of each other's
    // folder.
    folder_ = std::filesystem::temp_directory_path() / ("celvane-recent-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder_);
    // The settings folder is state of the whole process, so the old one is read before it is
    // replaced and TearDown can put it back.
    previous_ = platform::settingsFolder();
    platform::setSettingsFolder((folder_ / "settings").string());
  }
  void TearDown() override {
    platform::setSettingsFolder(previous_);
    std::filesystem::remove_all(folder_);
  }
  static platform::FileDialogRequest request(platform::FileDialogRequest::Kind kind, const char* firstFilter) {
    platform::FileDialogRequest r;
    r.kind = kind;
    // The second filter is the same in both requests of kind Open, so only the first filter can
    // tell them apart.
    r.filters = {{firstFilter, "*.x"}, {"ALL Files(*.*)", "*.*"}};
    return r;
  }
  std::filesystem::path folder_;
  std::string previous_;
};

TEST_F(RecentFoldersTest, EachKindOfDialogStartsWhereItWasLastConfirmed) {
  using Kind = platform::FileDialogRequest::Kind;
  const auto spectra = request(Kind::Open, "Text Files(*.txt)");
  const auto saving = request(Kind::Save, "Text Files(*.txt)");
  const auto folders = request(Kind::Open, "ALL Files(*.*)");
  EXPECT_EQ(platform::startFolder(spectra), platform::dataRoot()) << "drive C: before any choice";

  const std::filesystem::path runs = folder_ / "runs" / "May";
  std::filesystem::create_directories(runs);
  // The confirmed path names a file in Windows form; the start folder expected back is its parent
  // in the machine's own form.
  platform::rememberFolder(spectra, platform::toWindowsPath((runs / "13-5-7.txt").string()));
  EXPECT_EQ(platform::startFolder(spectra), runs.string());
  EXPECT_EQ(platform::startFolder(saving), platform::dataRoot()) << "saving is a kind of its own";
  EXPECT_EQ(platform::startFolder(folders), platform::dataRoot());
  EXPECT_NE(platform::recentFolderKey(spectra), platform::recentFolderKey(folders));

  // Only the folder is deleted here, with no call that forgets it, so startFolder has to notice
  // the loss and fall back to dataRoot().
  std::filesystem::remove_all(runs);
  EXPECT_EQ(platform::startFolder(spectra), platform::dataRoot()) << "a folder that went is not opened";
}

}  // namespace
