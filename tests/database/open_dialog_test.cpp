// The "Open" dialog: its start values, the connection it makes, the connect listing, and what a
// refused connection shows.

#include <QLineEdit>
#include <fstream>

#include "platform/odbc/connection_settings.h"
#include "database_window_fixture.h"

namespace {

using testsupport::Backend;
using testsupport::DataRow;

namespace ids = res::dbset;

// The start values are read from the boxes before anything is opened, so they have to be in place
// once Create() returns, without the dialog being shown.
TEST_F(MainWindowTest, OpenDialogStartsWithItsValuesAndMasksThePassword) {
  // The window of the fixture was made before this case could set a password: make another.
  setenv(kPasswordVariable, "24680", 1);
  // The variable is set before the constructor and removed right after Create(), so the password
  // must be taken up between the two. Removing it before the first assertion also keeps it from
  // later cases when an ASSERT leaves this one early.
  CCelvaneDlg window;
  window.Create();
  unsetenv(kPasswordVariable);
  DBset& open = window.m_dlgDBset;
  EXPECT_EQ(open.caption(), "Open");
  EXPECT_FALSE(open.isVisible());
  EXPECT_EQ(open.itemText(ids::kDataSource), "raman");
  EXPECT_EQ(open.itemText(ids::kServer), "127.0.0.1");
  EXPECT_EQ(open.itemText(ids::kPort), "3306");
  EXPECT_EQ(open.itemText(ids::kUser), "root");
  EXPECT_EQ(open.itemText(ids::kPassword), "24680");
  // itemText() returns the password in clear, so the masking can only be seen on the widget.
  // qobject_cast gives null for another widget type, and the ASSERT stops the case before box is
  // used.
  auto* box = qobject_cast<QLineEdit*>(open.item(ids::kPassword));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(window.m_Database.isOpen());

  // Showing it again keeps what was typed; CANCEL only hides it.
  window.OnDbSet();
  // The name must differ from the start value "root"; otherwise a dialog that refilled its boxes
  // when shown again would pass too.
  open.setItemText(ids::kUser, "operator");
  press(open, platform::kIdCancel);
  EXPECT_FALSE(open.isVisible());
  window.OnDbSet();
  EXPECT_TRUE(open.isVisible());
  EXPECT_EQ(open.itemText(ids::kUser), "operator");
  // DB_User takes the typed name only when a connection is made, as the next case shows with
  // "root". After CANCEL it is still empty.
  EXPECT_EQ(DB_User, "");
  EXPECT_FALSE(window.m_Database.isOpen());
}

// A suite name of its own lets the instantiation at the end of the file run these cases once for
// each backend, which they read with GetParam().
class OpenDialogTest : public DatabaseWindowTest {};

TEST_P(OpenDialogTest, EmptyTableEmptiesTheListAndSaysSo) {
  // The row, the status and the counter are given values that opening has to replace. In a fresh
  // window an empty list would pass even if nothing cleared it.
  dlg->m_ListRecords->insertItem(0, "shown before");
  dlg->SetStatus("before");
  Dnumber = 7;
  // Whatever the Port box holds, it plays no part in the connection.
  dlg->m_dlgDBset.setItemText(ids::kPort, "not a port");
  openDatabase();
  EXPECT_FALSE(dlg->m_dlgDBset.isVisible());
  EXPECT_EQ(dlg->m_ListRecords->itemCount(), 0);
  EXPECT_EQ(dlg->Status(), "Prompt:Successful open the DB, the table is empty");
  EXPECT_EQ(Dnumber, 0);
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
  EXPECT_EQ(DB_SName, db->dataSourceName());
  EXPECT_EQ(DB_Server, "127.0.0.1");
  EXPECT_EQ(DB_User, "root");
}

TEST_P(OpenDialogTest, ThreeRowsAreListedInQueryOrderWithEveryColumnWhole) {
  const std::string spectrum = testsupport::spectrumText(1581, 3);
  // The ids go in neither ascending nor descending, so a list that sorted them itself could be
  // told from one that keeps the order of the query.
  for (const char* id : {"W1-2", "W1-1", "W1-3"}) {
    DataRow row;
    row.id = id;
    row.name = std::string("cell ") + id;
    row.raman = spectrum;
    ASSERT_TRUE(db->insertRow(row).ok());
  }
  openDatabase();
  EXPECT_FALSE(dlg->m_dlgDBset.isVisible());
  // The query has no ORDER BY, so the order is the database's choice. It is asked for here instead
  // of being assumed, and row 0 is then compared with the name built from (*order)[0].
  auto order = db->clientQuery("select ID from data");
  ASSERT_TRUE(order);
  EXPECT_EQ(listColumn(0), *order);
  EXPECT_EQ(Dnumber, 3);
  EXPECT_EQ(dlg->Status(), "Prompt:Successful open the DB");
  ASSERT_EQ(dlg->m_ListRecords->itemCount(), 3);
  EXPECT_EQ(dlg->m_ListRecords->itemText(0, 2), "cell " + (*order)[0]);
  EXPECT_EQ(dlg->m_ListRecords->itemText(1, 9), spectrum);  // shown short, kept whole
  // The loop sets only id, name and raman, so these two values come from the record's defaults.
  // Column 4 must come back as one space, not as an empty text.
  EXPECT_EQ(dlg->m_ListRecords->itemText(2, 25), "532");
  EXPECT_EQ(dlg->m_ListRecords->itemText(2, 4), " ");
}

TEST_P(OpenDialogTest, ASecondDataSourceWithAnEmptyTableShowsNoneOfTheFirstsRows) {
  for (const char* id : {"first-1", "first-2"}) {
    DataRow row;
    row.id = id;
    ASSERT_TRUE(db->insertRow(row).ok());
  }
  openDatabase();
  // These two ASSERTs are the precondition: unless two rows were really listed, the empty list
  // further down would prove nothing.
  ASSERT_EQ(listColumn(0).size(), 2u);
  ASSERT_EQ(Dnumber, 2);

  std::string unavailable, failure;
  auto second = testsupport::TestDatabase::create(GetParam(), {}, &unavailable, &failure);
  ASSERT_TRUE(second) << unavailable << failure;
  openWith(second->dataSourceName(), second->password());
  ASSERT_TRUE(dlg->m_Database.isOpen()) << messagesText();
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
  EXPECT_EQ(dlg->m_ListRecords->itemCount(), 0);
  EXPECT_EQ(Dnumber, 0);
  EXPECT_EQ(dlg->Status(), "Prompt:Successful open the DB, the table is empty");
  // second is a local and is destroyed when the body ends, while the window lives on in the
  // fixture, so the connection to it is closed first.
  dlg->m_Database.close();
}

// One way to be refused. The loop below picks what to alter by comparing name, so a new row needs
// a branch there as well, or it connects normally and fails the case.
struct RefusedOpen {
  const char* name;
  bool mariaDbOnly;
  // Null where mariaDbOnly is set. The loop skips such a row for SQLite before the text is used;
  // find() must not be given a null pointer.
  const char* sqliteText;
  const char* mariaDbText;
};

const RefusedOpen kRefused[] = {
    {"WrongPassword", true, nullptr, "Access denied"},
    {"UnknownDataSource", false, "Data source name not found", "Data source name not found"},
    {"StoppedServer", false, "connect failed", "Can't connect"},
};

TEST_P(OpenDialogTest, RefusedConnectionIsReportedWithTheDriversTextAndTheDialogStays) {
  for (const RefusedOpen& r : kRefused) {
    SCOPED_TRACE(r.name);
    if (r.mariaDbOnly && GetParam() != Backend::kMariaDb) continue;
    // The window and its prompts are shared by all rounds, so the list is emptied to let the count
    // of 1 below stand for this round alone.
    prompts->messages.clear();
    dlg->SetStatus("before");
    std::string dsn = db->dataSourceName();
    std::string password = db->password();
    // Appending makes a wrong password out of whatever the right one is: an empty one becomes "x".
    if (std::string(r.name) == "WrongPassword") password += "x";
    if (std::string(r.name) == "UnknownDataSource") dsn = "nosuch";
    if (std::string(r.name) == "StoppedServer") {
      testsupport::IniEntries entries = db->ramanEntries();
      // The entries of the working data source are copied and only the target is changed. A port
      // does not stop SQLite, which opens a file, so its path is moved into a folder that does not
      // exist.
      for (auto& [key, value] : entries) {
        if (key == "Port") value = std::to_string(testsupport::unusedLoopbackPort());
        if (key == "Database" && GetParam() == Backend::kSqlite) value = "/nonexistent/raman.db";
      }
      dsn = "stopped_" + testsupport::backendName(GetParam());
      db->addDataSource(dsn, entries);
    }
    openWith(dsn, password);
    EXPECT_FALSE(dlg->m_Database.isOpen());
    EXPECT_TRUE(dlg->m_dlgDBset.isVisible());
    EXPECT_EQ(dlg->m_dlgDBset.itemText(ids::kDataSource), dsn);
    ASSERT_EQ(prompts->messages.size(), 1u);
    const std::string& text = prompts->messages[0].text;
    const std::string sentence = "DB open failed!\nThe data source \"" + dsn + "\" could not be opened: ";
    // rfind() with position 0 can match only at the very start, so this means "begins with".
    EXPECT_EQ(text.rfind(sentence, 0), 0u) << text;
    // The search starts behind the fixed sentence, so a match inside the data source's name does
    // not count as the driver's text.
    EXPECT_NE(text.find(GetParam() == Backend::kSqlite ? r.sqliteText : r.mariaDbText, sentence.size()),
              std::string::npos)
        << text;
    // The password typed is never part of what is shown.
    if (!password.empty()) {
      // An empty password is left out because find("") returns 0, never npos, and the check would
      // fail without anything being shown.
      EXPECT_EQ(text.find(password), std::string::npos) << text;
    }
    EXPECT_EQ(dlg->Status(), "before");
  }
}

// The SQLite driver takes no braces: a password holding ';' would add keys of its own, here a
// database file of its choosing. Neither another database nor a new file may be reached.
TEST_P(OpenDialogTest, APasswordCanNeitherRedirectNorCreateADatabaseFile) {
  std::string unavailable, failure;
  // This one is SQLite whichever backend is tested, as the case needs a real file to aim at. Its
  // row "elsewhere" would show up in the list if the connection were redirected.
  auto other = testsupport::TestDatabase::create(Backend::kSqlite, {}, &unavailable, &failure);
  ASSERT_TRUE(other) << failure;
  DataRow row;
  row.id = "elsewhere";
  ASSERT_TRUE(other->insertRow(row).ok());
  const std::string otherFile = other->folder() + "/raman.db";
  const std::string missing = db->folder() + "/created.db";

  // The first target exists and holds a row; the second does not exist, so reaching it would leave
  // a new file behind.
  for (const std::string& target : {otherFile, missing}) {
    SCOPED_TRACE(target);
    prompts->messages.clear();
    openWith(db->dataSourceName(), "x;Database=" + target + ";");
    EXPECT_FALSE(dlg->m_Database.isOpen());
    EXPECT_TRUE(dlg->m_dlgDBset.isVisible());
    EXPECT_TRUE(listColumn(0).empty()) << "rows of another database were listed";
    ASSERT_EQ(prompts->messages.size(), 1u) << messagesText();
    const std::string& text = prompts->messages[0].text;
    EXPECT_EQ(text.rfind("DB open failed!\nThe data source \"" + db->dataSourceName() + "\" could not be opened: ", 0), 0u)
        << text;
    // The backends refuse for different reasons: for SQLite the characters themselves are turned
    // down, while MariaDB gets the whole text as a password that is simply wrong.
    EXPECT_NE(text.find(GetParam() == Backend::kSqlite ? "the password holds ';', '{' or '}'" : "Access denied"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find(target), std::string::npos) << "the password is never shown: " << text;
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_FALSE(std::filesystem::exists(missing + "}"));
  }
  // The right password still opens the data source.
  openDatabase();
  EXPECT_TRUE(listColumn(0).empty());
}

// A data source without the table: the connection opens, the listing fails.
TEST_P(OpenDialogTest, AFailedConnectListingSaysWhatFailedBeforeTheDriversText) {
  // The process id in the name keeps test processes running side by side from sharing the file.
  const std::filesystem::path emptyFile =
      std::filesystem::temp_directory_path() / ("celvane-notable-" + std::to_string(getpid()) + ".db");
  testsupport::IniEntries entries = db->ramanEntries();
  // Each backend needs a database that opens but has no such table: for SQLite a file that is new
  // and empty, for MariaDB the server's own "mysql" database.
  for (auto& [key, value] : entries)
    if (key == "Database") value = GetParam() == Backend::kSqlite ? emptyFile.string() : "mysql";
  const std::string dsn = "notable_" + testsupport::backendName(GetParam());
  db->addDataSource(dsn, entries);
  openWith(dsn, db->password());
  // Removed before the first ASSERT, so a failure leaves no file behind. With MariaDB there is no
  // such file, and remove() then returns false without throwing.
  std::filesystem::remove(emptyFile);
  EXPECT_TRUE(dlg->m_Database.isOpen());
  ASSERT_EQ(prompts->messages.size(), 1u) << messagesText();
  const std::string& text = prompts->messages[0].text;
  const std::string sentence = "The records could not be listed: ";
  EXPECT_EQ(text.rfind(sentence, 0), 0u) << text;
  EXPECT_NE(text.find("data", sentence.size()), std::string::npos) << "the driver names the missing table: " << text;
}

// The next start's "Open" dialog begins with the connection that last opened, never with its
// password; one that was refused is not remembered.
TEST_P(OpenDialogTest, TheNextStartBeginsWithTheLastDataSourceThatOpened) {
  command(res::kIdDbOpen);
  // "lab" goes only with the refused attempt, so finding it later would mean that a refused
  // connection was remembered.
  dlg->m_dlgDBset.setItemText(ids::kUser, "lab");
  openWith("nosuch", db->password());
  ASSERT_FALSE(dlg->m_Database.isOpen());
  dlg->m_dlgDBset.setItemText(ids::kUser, "root");
  // 3307 differs from the start value 3306, so the new window cannot pass by merely showing its
  // defaults.
  dlg->m_dlgDBset.setItemText(ids::kPort, "3307");
  openDatabase();

  // A second window in the same process plays the next start. The assignment destroys the old
  // window after the new one is constructed and before Create() runs.
  dlg = std::make_unique<CCelvaneDlg>();
  dlg->Create();
  EXPECT_EQ(dlg->m_dlgDBset.itemText(ids::kDataSource), db->dataSourceName());
  EXPECT_EQ(dlg->m_dlgDBset.itemText(ids::kPort), "3307");
  EXPECT_EQ(dlg->m_dlgDBset.itemText(ids::kUser), "root");
  EXPECT_EQ(dlg->m_dlgDBset.itemText(ids::kPassword), defaultDatabasePassword());
  for (const std::string& line : {std::string("nosuch"), db->password()}) {
    if (line.empty()) continue;
    std::ifstream settings(platform::settingsFolder() + "/celvane.ini");
    // The extra parentheses round the first iterator keep this a variable; without them the line
    // would declare a function.
    const std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find(line), std::string::npos) << line;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, OpenDialogTest, databaseBackends(), testsupport::backendParamName);

}  // namespace
