// DB > Open... with the dialog's start values finds the data source "raman" that the set-up
// registered, when HOME is a folder other than the account's home directory: the set-up writes
// $HOME/.odbc.ini and the program must read that file, not the account's own.

#include <QAbstractButton>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "../app/main_window_fixture.h"
#include "database/db_set.h"
#include "platform/widgets/dialog.h"
#include "resources/resource.h"

namespace {

namespace fs = std::filesystem;

std::string shellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class PrivateHomeTest : public MainWindowTest {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("celvane-home-" + std::to_string(getpid()));
    fs::remove_all(home_);
    fs::create_directories(home_);
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    ASSERT_NE(fs::path(account->pw_dir), home_) << "the case needs a HOME other than the account's";
    // As a sandbox or sudo -H leaves it: HOME moved, nothing else pointing anywhere.
    setenv("HOME", home_.c_str(), 1);
    for (const char* v : {"ODBCINI", "CELVANE_DB_FILE", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "CELVANE_DB_PASSWORD"})
      unsetenv(v);

    // The set-up registers the data source and makes the database; a row of this case's own
    // shows which database a connection reached.
    const std::string setUp = std::string("bash ") + shellQuoted(CELVANE_SOURCE_DIR "/tools/register_dsn.sh") + " >/dev/null";
    ASSERT_EQ(std::system(setUp.c_str()), 0);
    ASSERT_TRUE(fs::exists(home_ / ".odbc.ini"));
    const fs::path db = home_ / ".local/share/celvane/raman.db";
    ASSERT_TRUE(fs::exists(db));
    const std::string mark = "sqlite3 " + shellQuoted(db.string()) +
                             " \"insert into data (ID, Name) values ('home-1', 'private')\"";
    ASSERT_EQ(std::system(mark.c_str()), 0);

    MainWindowTest::SetUp();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    fs::remove_all(home_);
  }

  fs::path home_;
};

TEST_F(PrivateHomeTest, OpenWithTheStartValuesReachesTheDatabaseTheSetUpMade) {
  command(res::kIdDbOpen);
  DBset& open = dlg->m_dlgDBset;
  ASSERT_TRUE(open.isVisible());
  auto* ok = qobject_cast<QAbstractButton*>(open.item(platform::kIdOk));
  ASSERT_NE(ok, nullptr);
  ok->click();

  EXPECT_TRUE(prompts->messages.empty()) << prompts->messages.front().text;
  ASSERT_TRUE(dlg->m_Database.isOpen());
  EXPECT_EQ(dlg->Status(), "Prompt:Successful open the DB");
  ASSERT_EQ(dlg->m_ListRecords->itemCount(), 1);
  EXPECT_EQ(dlg->m_ListRecords->itemText(0, 0), "home-1");
  EXPECT_EQ(dlg->m_ListRecords->itemText(0, 2), "private");
  const char* ini = std::getenv("ODBCINI");
  ASSERT_NE(ini, nullptr);
  EXPECT_EQ(fs::path(ini), home_ / ".odbc.ini");
}

}  // namespace
