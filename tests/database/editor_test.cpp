// The record editor "Operation": its items and start values, and its statements on the editor's
// ten-column layout and on the 26-column table.

#include <QComboBox>
#include <QGroupBox>

#include "database/insert_dialog.h"
#include "database_window_fixture.h"

namespace {

using testsupport::Backend;
using testsupport::DataRow;

namespace ids = res::insert;

// Rows as the test database reads them; compared whole, a missing row fails the check rather
// than the test binary.
using Rows = std::vector<std::vector<std::string>>;

// The editor's ten-column layout of `data`.
constexpr const char* kTenColumnTable =
    "create table data (`ID` INTEGER, `Name` VARCHAR(255), `Time` INTEGER, `Coordinate` VARCHAR(255), "
    "`Image` VARCHAR(1024), `Rpath` VARCHAR(1024), `Identify` VARCHAR(255), `Scale` INTEGER, "
    "`Group_number` INTEGER, `Raman` MEDIUMTEXT)";

// Runs the record editor against the real main window and a fresh database, with two connections
// in play. The tests seed, reshape and read the table through `db`, while the editor works through
// the window's own `m_Database`. A test that swaps the table layout therefore does so before
// `openEditor()`, or closes and reopens the window's connection afterwards.
class EditorTest : public DatabaseWindowTest {
 protected:
  CInsert& editor() { return dlg->m_dlgInsert; }
  // Replaces the table together with any rows in it, so rows must be seeded after this call. A
  // failed ASSERT here leaves only this helper; the calling test goes on.
  void useTenColumnTable() {
    ASSERT_TRUE(db->connection().execute("drop table data").ok());
    ASSERT_TRUE(db->connection().execute(kTenColumnTable).ok());
  }
  // The data source has to be open before the command: without it the program shows a message and
  // the editor stays hidden.
  void openEditor() {
    openDatabase();
    command(res::kIdDbOperation);
    ASSERT_TRUE(editor().isVisible());
  }
  // Columns come in the order of `kTenColumnTable`, so tests can index them: 1 Name, 4 Image, 5
  // Rpath, 7 Scale, 8 Group_number, 9 Raman. The sort by ID makes row positions predictable. It
  // suits the ten-column table only, as the recorder's table is read with queries of its own.
  Rows rows() {
    return db->readRows("select ID, Name, Time, Coordinate, Image, Rpath, Identify, Scale, Group_number, Raman "
                        "from data order by ID");
  }
};

// Built on `MainWindowTest` rather than `EditorTest`, because it needs a window with no data
// source open; it also runs once instead of once per back end.
TEST_F(MainWindowTest, EditorHasItsItemsStartValuesAndNeedsAnOpenDatabase) {
  CInsert& e = dlg->m_dlgInsert;
  EXPECT_EQ(e.caption(), "Operation");
  const std::pair<int, const char*> starts[] = {
      {ids::kWorkspaceId, "1"}, {ids::kProjectId, "1"}, {ids::kName, "Cell-1"}, {ids::kTemperatureC, "3"},
      {ids::kHumidity, "2"}, {ids::kRaman, "C:\\Raman\\Cell-1.tsf"}, {ids::kImage, "C:\\Image\\Cell-1.jpg"},
      {ids::kOperator, ""}, {ids::kDate, ""}, {ids::kMedium, ""}, {ids::kShaking, ""}, {ids::kIncubationTime, ""},
      {ids::kOd, ""}, {ids::kSampleNote, ""}, {ids::kLaserPower, ""}, {ids::kTemperature, ""},
      {ids::kInstrumentNote, ""}, {ids::kStatus, ""}};
  for (auto [id, text] : starts) {
    ASSERT_NE(e.item(id), nullptr) << id;
    EXPECT_EQ(e.itemText(id), text) << id;
  }
  auto* slide = qobject_cast<QComboBox*>(e.item(ids::kSlide));
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->count(), 0);
  for (auto [id, text] : {std::pair{platform::kIdOk, "INSERT"}, {ids::kUpdate, "UPDATE"}, {ids::kDelete, "DELETE"},
                          {platform::kIdCancel, "CANCEL"}, {ids::kRamanFile, "....."}, {ids::kImageFile, "....."}})
    EXPECT_EQ(e.itemText(id), text) << id;
  // Coordinate and Identify are columns without a box. That is why an insert is expected to leave
  // them empty and an update to keep what the row already holds.
  EXPECT_EQ(e.item(ids::kCoordinate), nullptr);
  EXPECT_EQ(e.item(ids::kIdentify), nullptr);
  // A set makes the check independent of the order in which Qt returns the child widgets.
  std::set<std::string> groups;
  for (auto* g : e.window()->findChildren<QGroupBox*>()) groups.insert(g->title().toStdString());
  EXPECT_EQ(groups, (std::set<std::string>{"Project info", "Sample preparation", "Instrument parameters"}));

  command(res::kIdDbOperation);
  ASSERT_EQ(prompts->messages.size(), 1u);
  EXPECT_EQ(prompts->messages[0].text, "Please open DB first");
  EXPECT_FALSE(e.isVisible());
}

TEST_P(EditorTest, InsertWithTheStartValuesWritesTheTenValues) {
  useTenColumnTable();
  openEditor();
  press(editor(), platform::kIdOk);
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
  EXPECT_EQ(editor().itemText(ids::kStatus), "Prompt: Successful insert data");
  const auto r = rows();
  ASSERT_EQ(r.size(), 1u);
  // Shows which box feeds which column of this layout: the project ID 1 goes to ID, the
  // temperature 3 to Time, the humidity 2 to Scale and the workspace ID 1 to Group_number. Raman
  // is empty because no spectrum file was chosen.
  EXPECT_EQ(r[0], (std::vector<std::string>{"1", "Cell-1", "3", "", "C:\\Image\\Cell-1.jpg", "C:\\Raman\\Cell-1.tsf",
                                            "", "2", "1", ""}));
  EXPECT_EQ(DB_Coor, "");
  EXPECT_EQ(DB_Identify, "");
  // The list shows the new row only after a listing.
  EXPECT_EQ(dlg->m_ListRecords->itemCount(), 0);
  EXPECT_TRUE(editor().isVisible());
}

// On the table the recorder writes, the editor names the columns it fills: the key, the name,
// the paths, the spectrum, and the boxes labelled after the table's columns.
TEST_P(EditorTest, InsertUpdateAndDeleteWorkOnTheRecordersTable) {
  for (const char* id : {"W1-5", "W1-6"}) {
    DataRow row;
    row.id = id;
    row.raman = "spectrum of " + std::string(id);
    ASSERT_TRUE(db->insertRow(row).ok());
  }
  // Gives W1-5 a coordinate that is not empty, so that an UPDATE writing a blank over it would be
  // noticed below.
  ASSERT_TRUE(db->connection().execute("update data set Coordinate = '1.5,2.5' where ID = 'W1-5'").ok());
  openEditor();

  // The blanks around the key are deliberate: the row must be found under "W1-7" without them.
  editor().setItemText(ids::kProjectId, " W1-7 ");
  editor().setItemText(ids::kName, "Typed");
  editor().setItemText(ids::kOperator, "Ann");
  editor().setItemText(ids::kTemperatureC, "36.5");
  editor().setItemText(ids::kHumidity, "40");
  editor().setItemText(ids::kLaserPower, "20 mW");
  // The box holds doubled backslashes, as the file buttons show them; the stored path must have
  // single ones.
  editor().setItemText(ids::kImage, "C:\\\\Image\\\\t.bmp");
  press(editor(), platform::kIdOk);
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
  EXPECT_EQ(editor().itemText(ids::kStatus), "Prompt: Successful insert data");
  const char* kColumns = "select ID, Name, Operator, Temperature_sample, Humidity, Power, Image, Rpath, Coordinate "
                         "from data where ID = ?";
  auto r = db->readRows(kColumns, {"W1-7"});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], (std::vector<std::string>{"W1-7", "Typed", "Ann", "36.5", "40", "20 mW", "C:\\Image\\t.bmp",
                                            "C:\\Raman\\Cell-1.tsf", ""}));

  // UPDATE changes the boxes' columns of W1-5 alone and keeps the coordinate it has no box for.
  editor().setItemText(ids::kProjectId, "W1-5");
  editor().setItemText(ids::kName, "Renamed");
  press(editor(), ids::kUpdate);
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
  EXPECT_EQ(editor().itemText(ids::kStatus), "Prompt: Successful update data");
  r = db->readRows(kColumns, {"W1-5"});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][1], "Renamed");
  EXPECT_EQ(r[0][8], "1.5,2.5");
  // Neither the seeding loop nor the editor set this name: it is the one a `DataRow` starts with,
  // so W1-6 was not touched.
  EXPECT_EQ(db->readRows("select Name from data where ID = 'W1-6'"), Rows{{"E. coli"}});
  // The same values again change nothing but still find the record.
  press(editor(), ids::kUpdate);
  // MariaDB by default counts only rows whose values really changed, so an affected count of 0
  // does not by itself mean that the record is missing.
  EXPECT_EQ(editor().itemText(ids::kStatus), "Prompt: Successful update data");

  editor().setItemText(ids::kProjectId, "W1-99");
  press(editor(), ids::kUpdate);
  // A key without a row is told in the status line, not in a message box; the check for empty
  // `messages` at the end covers this case too.
  EXPECT_EQ(editor().itemText(ids::kStatus), "Prompt: No data updated, the record W1-99 is not in the table");

  editor().setItemText(ids::kProjectId, "W1-6");
  press(editor(), ids::kDelete);
  EXPECT_EQ(editor().itemText(ids::kStatus), "Prompt: Successful delete data");
  // Two seeded rows plus the inserted W1-7 make three; deleting W1-6 leaves two.
  EXPECT_EQ(db->countRows(), 2);
  EXPECT_TRUE(db->readRows("select ID from data where ID = 'W1-6'").empty());
  press(editor(), ids::kDelete);
  EXPECT_EQ(editor().itemText(ids::kStatus), "Prompt: No data deleted, the record W1-6 is not in the table");
  EXPECT_EQ(db->countRows(), 2);
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
}

TEST_P(EditorTest, FailuresShowWhatFailedThenTheDataSourcesText) {
  openEditor();
  // Dropped only after the editor is open, so that opening succeeds and it is each button's
  // statement that fails.
  ASSERT_TRUE(db->connection().execute("drop table data").ok());
  // The casts to int and the explicit strings give all three pairs the same type, which a braced
  // list in a range-for needs.
  for (auto [button, sentence] : {std::pair{int(platform::kIdOk), std::string("The record could not be inserted: ")},
                                  std::pair{int(ids::kUpdate), std::string("The record could not be updated: ")},
                                  std::pair{int(ids::kDelete), std::string("The record could not be deleted: ")}}) {
    SCOPED_TRACE(button);
    // Emptied for each button, so the count of one below belongs to this press alone.
    prompts->messages.clear();
    press(editor(), button);
    ASSERT_EQ(prompts->messages.size(), 1u);
    const std::string& text = prompts->messages[0].text;
    EXPECT_EQ(text.rfind(sentence, 0), 0u) << text;
    // The driver's wording differs between back ends, so only its presence is checked: more than
    // five characters must follow the sentence.
    EXPECT_GT(text.size(), sentence.size() + 5) << "no driver text after the sentence: " << text;
    EXPECT_EQ(editor().itemText(ids::kStatus), "");
  }
}

// DB > Operation... opens on the record selected in the list, whichever layout the table has.
TEST_P(EditorTest, OpensOnTheSelectedRecord) {
  DataRow row;
  row.id = "W1-2";
  row.name = "B. subtilis";
  row.image = "C:\\Picture\\Picture-1-2-3.bmp";
  row.raman = testsupport::spectrumText(3, 1);
  // Only W1-2 is called "B. subtilis"; the other two are named "other", so loading the wrong row
  // would show in the name box.
  for (const char* id : {"W1-1", "W1-2", "W1-3"}) {
    DataRow other = row;
    other.id = id;
    if (other.id != row.id) other.name = "other";
    ASSERT_TRUE(db->insertRow(other).ok());
  }
  openDatabase();
  // This local shares its name with the namespace alias `ids`. Both work side by side, because a
  // name before `::` is looked up among namespaces and types only.
  const std::vector<std::string> ids = listColumn(0);
  // Finds the row by its key instead of assuming a list order. With three rows listed, a missing
  // key gives 3, which the next check refuses.
  const int selected = static_cast<int>(std::find(ids.begin(), ids.end(), "W1-2") - ids.begin());
  ASSERT_LT(selected, 3);
  dlg->m_ListRecords->selectRow(selected);
  command(res::kIdDbOperation);
  ASSERT_TRUE(editor().isVisible());
  EXPECT_EQ(editor().itemText(ids::kProjectId), "W1-2");
  EXPECT_EQ(editor().itemText(ids::kName), "B. subtilis");
  EXPECT_EQ(editor().itemText(ids::kImage), row.image);
  EXPECT_EQ(editor().itemText(ids::kRaman), row.rpath);
  // The box starts at "2", so "0" can only have come from the selected record.
  EXPECT_EQ(editor().itemText(ids::kHumidity), "0");
  EXPECT_EQ(editor().m_strRamanText, row.raman);
  EXPECT_EQ(editor().itemText(ids::kWorkspaceId), "1") << "no column of its own: the box keeps its text";
  press(editor(), platform::kIdCancel);

  // The editor's own layout: its Time and Group_number columns fill their boxes. (A connection
  // open while another changes the table's layout may see the old one: opened again.)
  useTenColumnTable();
  // The numbers 12, 37, 5 and 8 all differ, from each other and from the start values, so a box
  // filled from the wrong column is caught.
  ASSERT_TRUE(db->connection()
                  .execute("insert into data values (12, 'ten', 37, '', ?, ?, '', 5, 8, 'x')", {"C:\\i.bmp", "C:\\r.txt"})
                  .ok());
  dlg->m_Database.close();
  openDatabase();
  ASSERT_EQ(dlg->m_ListRecords->itemCount(), 1);
  dlg->m_ListRecords->selectRow(0);
  command(res::kIdDbOperation);
  // Unlike the recorder's table, this layout has a column for the workspace box, Group_number, and
  // its temperature box reads Time.
  const std::pair<int, const char*> boxes[] = {{ids::kProjectId, "12"}, {ids::kName, "ten"},
                                               {ids::kTemperatureC, "37"}, {ids::kImage, "C:\\i.bmp"},
                                               {ids::kRaman, "C:\\r.txt"}, {ids::kHumidity, "5"},
                                               {ids::kWorkspaceId, "8"}};
  for (auto [box, text] : boxes) EXPECT_EQ(editor().itemText(box), text) << box;
  EXPECT_EQ(editor().m_strRamanText, "x");
}

TEST_P(EditorTest, UpdateChangesTheRowOfTheProjectIdNotOfTheWorkspaceId) {
  useTenColumnTable();
  for (int id : {2, 7})
    ASSERT_TRUE(db->connection().execute("insert into data values (?, 'old', 0, '', '', '', '', 0, 0, 'spec')", {id}).ok());
  openEditor();
  // Rows 2 and 7 both exist, so taking the workspace ID as the key would succeed quietly on the
  // wrong row; the check that row 2 is still "old" rules that out.
  editor().setItemInt(ids::kProjectId, 7);
  editor().setItemInt(ids::kWorkspaceId, 2);
  editor().setItemText(ids::kName, "Bob's cell");
  editor().setItemInt(ids::kTemperatureC, 37);
  editor().setItemText(ids::kImage, "C:\\\\Image\\\\b.bmp");
  press(editor(), ids::kUpdate);
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
  EXPECT_EQ(editor().itemText(ids::kStatus), "Prompt: Successful update data");
  const auto r = rows();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0][1], "old");
  // Scale becomes 2 from the humidity box, but Group_number stays 0 although the workspace box
  // says 2: UPDATE leaves that column alone. The stored "spec" also survives, as no spectrum file
  // was chosen.
  EXPECT_EQ(r[1], (std::vector<std::string>{"7", "Bob's cell", "37", "", "C:\\Image\\b.bmp", "C:\\Raman\\Cell-1.tsf",
                                            "", "2", "0", "spec"}));
  EXPECT_EQ(DB_Name, "Bob's cell");  // the next recorded rows take this name
}

TEST_P(EditorTest, ChosenSpectrumFilesAreStoredWholeAndThePathShownDoubled) {
  useTenColumnTable();
  // ID 1 is the editor's starting project ID, so this is the row that the chosen spectrum files
  // are written to.
  ASSERT_TRUE(db->connection().execute("insert into data values (1, 'a', 0, '', '', '', '', 0, 0, '')").ok());
  const std::string a = testsupport::spectrumText(1581, 1), b = testsupport::spectrumText(1581, 2);
  writeFile("C:\\Raman\\a.txt", a);
  writeFile("C:\\Raman\\b.txt", b);
  openEditor();
  // The answers are used up in order, one for each press of a file button.
  prompts->fileAnswers = {"C:\\Raman\\a.txt", "C:\\Raman\\b.txt"};
  press(editor(), ids::kRamanFile);
  // Choosing the file stores its text in the row at once; UPDATE has not been pressed.
  EXPECT_EQ(rows()[0][9], a);
  press(editor(), ids::kRamanFile);
  EXPECT_EQ(editor().itemText(ids::kStatus), "Prompt: Successful updata raman data");
  EXPECT_EQ(editor().itemText(ids::kRaman), "C:\\\\Raman\\\\b.txt");
  EXPECT_EQ(editor().m_strRamanText, b);
  ASSERT_EQ(prompts->fileRequests.size(), 2u);
  EXPECT_EQ(prompts->fileRequests[0].title, "Open");
  EXPECT_EQ(prompts->fileRequests[0].filters,
            (std::vector<std::pair<std::string, std::string>>{{"Text Files(*.txt)", "*.txt"}, {"ALL Files(*.*)", "*.*"}}));
  EXPECT_EQ(rows()[0][9], b);

  // The picked image path, shown doubled, reaches the table single, as does the Raman path.
  prompts->fileAnswers = {"C:\\Image\\cell.bmp"};
  press(editor(), ids::kImageFile);
  EXPECT_EQ(editor().itemText(ids::kImage), "C:\\\\Image\\\\cell.bmp");
  // ID 9 is new, so INSERT adds a second row, which sorts after row 1 and is read as `r[1]`. It
  // carries the text and path of the last file chosen.
  editor().setItemInt(ids::kProjectId, 9);
  press(editor(), platform::kIdOk);
  const auto r = rows();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1][4], "C:\\Image\\cell.bmp");
  EXPECT_EQ(r[1][5], "C:\\Raman\\b.txt");
  EXPECT_EQ(r[1][9], b);

  // A file that cannot be read is reported; the text chosen before stays.
  prompts->fileAnswers = {"C:\\Raman\\missing.txt"};
  press(editor(), ids::kRamanFile);
  ASSERT_EQ(prompts->messages.size(), 1u);
  EXPECT_EQ(editor().m_strRamanText, b);
}

// A key that is no whole number is a text ID: on an integer ID column it matches no row, not
// the rows of ID 0 (MariaDB would take the text as 0).
TEST_P(EditorTest, ATextKeyMatchesItsTextOnly) {
  useTenColumnTable();
  // Row 0 is the one a text converted to a number would hit; row 4 shows afterwards that a
  // whole-number key still works.
  for (int id : {0, 4})
    ASSERT_TRUE(db->connection().execute("insert into data values (?, 'n', 0, '', '', '', '', 0, 0, '')", {id}).ok());
  openEditor();
  editor().setItemText(ids::kProjectId, "not a number");
  press(editor(), ids::kDelete);
  EXPECT_EQ(db->countRows(), 2);
  EXPECT_EQ(editor().itemText(ids::kStatus), "Prompt: No data deleted, the record not a number is not in the table");
  press(editor(), ids::kUpdate);
  // The name box still holds "Cell-1", so an UPDATE that matched row 0 would have replaced "n".
  EXPECT_EQ(db->readRows("select Name from data where ID = 0"), Rows{{"n"}});
  editor().setItemText(ids::kProjectId, "4");
  press(editor(), ids::kDelete);
  const auto r = rows();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0], "0");
  EXPECT_EQ(editor().itemText(ids::kStatus), "Prompt: Successful delete data");
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
}

// The reverse of the case above: here the column is text and the key a number. MariaDB compares
// the two as numbers and reads 'W1-5' as 0, so an unquoted 0 would match every row seeded here.
TEST_P(EditorTest, AKeyOfZeroLeavesRecordedRowsWithTextIdsAlone) {
  for (const char* id : {"W1-5", "W1-6"}) {
    DataRow row;
    row.id = id;
    row.raman = "kept";
    ASSERT_TRUE(db->insertRow(row).ok());
  }
  openEditor();
  editor().setItemText(ids::kProjectId, "0");
  press(editor(), ids::kDelete);
  EXPECT_EQ(db->countRows(), 2) << "a text ID is not the number 0";
  prompts->fileAnswers.push_back(std::nullopt);
  press(editor(), ids::kUpdate);
  EXPECT_EQ(editor().itemText(ids::kStatus), "Prompt: No data updated, the record 0 is not in the table");
  EXPECT_EQ(db->readRows("select Raman, Name from data where ID = 'W1-5'"), (Rows{{"kept", "E. coli"}}));
}

TEST_P(EditorTest, CancelListsTheTableAndCloses) {
  openEditor();
  // Put into the list by hand while the table is empty: cancelling over an empty table must leave
  // what the list shows.
  dlg->m_ListRecords->insertItem(0, "shown before");
  press(editor(), platform::kIdCancel);
  EXPECT_FALSE(editor().isVisible());
  EXPECT_EQ(listColumn(0), std::vector<std::string>{"shown before"});

  DataRow row;
  row.id = "W1-1";
  ASSERT_TRUE(db->insertRow(row).ok());
  // A marker value: the listing that Cancel starts finds one row and must still leave this global
  // at 5.
  Dnumber = 5;
  command(res::kIdDbOperation);
  press(editor(), platform::kIdCancel);
  // With a row in the table the listing replaces the old content, so "shown before" is gone.
  EXPECT_EQ(listColumn(0), std::vector<std::string>{"W1-1"});
  EXPECT_EQ(Dnumber, 5);
  EXPECT_FALSE(editor().isVisible());
}

// Runs each TEST_P above once per back end; the fixture's `SetUp` skips a back end that is
// unavailable.
INSTANTIATE_TEST_SUITE_P(Backends, EditorTest, databaseBackends(), testsupport::backendParamName);

}  // namespace
