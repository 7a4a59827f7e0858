#pragma once
// The real main window over a real data source "raman" (SQLite or MariaDB, one case per back
// end), with helpers that work the database dialogs as a user does.

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../app/main_window_fixture.h"
#include "database/database_settings.h"
#include "platform/widgets/paths.h"
#include "resources/database_dialogs.h"
#include "resources/resource.h"
#include "resources/settings_dialogs.h"
#include "tests/support/test_database.h"

// Writes `bytes` to Windows path `path` on the test's drive C:, making its folders.
inline void writeFile(const std::string& path, const std::string& bytes) {
  const std::filesystem::path host = platform::toHostPath(path);
  std::filesystem::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary) << bytes;
}

// The Test Parameter dialog's boxes.
constexpr int kWorkspaceBox = res::tparameter::kWorkspaceId, kStartIdBox = res::tparameter::kStartId,
              kProjectBox = res::tparameter::kProjectId, kNameBox = res::tparameter::kName;

// Presses button `id` of `dialog` as a user would.
inline void press(platform::Dialog& dialog, int id) {
  auto* button = qobject_cast<QAbstractButton*>(dialog.item(id));
  ASSERT_NE(button, nullptr) << "no button " << id;
  button->click();
}

class DatabaseWindowTest : public MainWindowTest, public ::testing::WithParamInterface<testsupport::Backend> {
 protected:
  void SetUp() override {
    resetDatabaseSettings();
    std::string unavailable, failure;
    db = testsupport::TestDatabase::create(GetParam(), options(), &unavailable, &failure);
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    ASSERT_TRUE(db) << failure;
    MainWindowTest::SetUp();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    db.reset();
    resetDatabaseSettings();
  }
  virtual testsupport::TestDatabase::Options options() const { return {}; }

  // DB > Open..., the data source and password typed in, OPEN.
  void openWith(const std::string& dsn, const std::string& password) {
    command(res::kIdDbOpen);
    dlg->m_dlgDBset.setItemText(res::dbset::kDataSource, dsn);
    dlg->m_dlgDBset.setItemText(res::dbset::kPassword, password);
    press(dlg->m_dlgDBset, platform::kIdOk);
  }
  void openDatabase() {
    openWith(db->dataSourceName(), db->password());
    ASSERT_TRUE(dlg->m_Database.isOpen()) << messagesText();
  }

  // The Test Parameter dialog filled in and confirmed; the folder chosen through its "....."
  // button by picking a file inside it.
  void setTestParameters(const std::string& workspace, int startId, int project, const std::string& name,
                         const std::string& fileInFolder) {
    Tparameter& t = dlg->m_dlgTparameter;
    t.setItemText(kWorkspaceBox, workspace);
    t.setItemInt(kStartIdBox, startId);
    t.setItemInt(kProjectBox, project);
    t.setItemText(kNameBox, name);
    prompts->fileAnswers.push_back(fileInFolder);
    press(t, res::tparameter::kChooseFolder);
    press(t, platform::kIdOk);
  }

  // A mouse click on cell (row, column) of the record list.
  void clickRecord(int row, int column = 1) {
    platform::ListControl* list = dlg->m_ListRecords;
    const QRect cell = list->visualRect(list->model()->index(row, column));
    ASSERT_TRUE(cell.isValid()) << "row " << row << " is not shown";
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  }

  std::vector<std::string> listColumn(int column) const {
    std::vector<std::string> texts;
    for (int r = 0; r < dlg->m_ListRecords->itemCount(); ++r) texts.push_back(dlg->m_ListRecords->itemText(r, column));
    return texts;
  }

  std::string messagesText() const {
    std::string all;
    for (const auto& m : prompts->messages) all += m.text + "\n";
    return all;
  }

  std::unique_ptr<testsupport::TestDatabase> db;
};

inline auto databaseBackends() { return testsupport::allBackends(); }
