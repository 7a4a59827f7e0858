// Recording a folder of spectrum files with "Update": the traversal, the rows written, the
// numbering, the status texts and the listing afterwards.

#include <algorithm>
#include <set>

#include <QProgressBar>

#include "acquisition/variant.h"
#include "acquisition/workflow_host.h"
#include "database/recording.h"
#include "platform/widgets/run_log.h"
#include "database_window_fixture.h"

namespace {

using testsupport::Backend;

// The Test Parameter dialog's boxes.

// Host names of the entries of `folder`, in the order the file system lists them.
std::vector<std::string> hostOrder(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  return names;
}

TEST(TraverseFolderTest, ListsFilesInPlaceOfTheirSubfolderAndSkipsDotFolders) {
  const std::string root = "C:\\walk";
  writeFile(root + "\\a.txt", "a");
  writeFile(root + "\\sub\\inner.txt", "i");
  writeFile(root + "\\sub\\deeper\\x.ngs", "x");
  writeFile(root + "\\.hidden\\secret.txt", "s");
  writeFile(root + "\\z.TXT", "z");
  writeFile(root + "\\b.bmp", "b");

  // The expectation, from the host's own directory listing.
  std::vector<std::string> expected;
  std::function<void(const std::string&)> walk = [&](const std::string& folder) {
    for (const std::string& name : hostOrder(platform::toHostPath(folder))) {
      const std::string path = folder + "\\" + name;
      if (std::filesystem::is_directory(platform::toHostPath(path))) {
        if (name[0] != '.') walk(path);
      } else {
        expected.push_back(path);
      }
    }
  };
  walk(root);
  ASSERT_EQ(expected.size(), 5u);

  std::vector<std::string> collected{"already there"};
  traverseFolder(root, collected);
  expected.insert(expected.begin(), "already there");
  EXPECT_EQ(collected, expected);

  std::vector<std::string> none;
  traverseFolder("C:\\no such folder", none);
  EXPECT_TRUE(none.empty());
  std::filesystem::remove_all(platform::toHostPath(root));
}

TEST(TraverseFolderTest, SymbolicLinkLoopsAndSecondLinksWalkEachFolderOnce) {
  const std::string root = "C:\\loops";
  writeFile(root + "\\a.txt", "a");
  writeFile(root + "\\sub\\b.txt", "b");
  const std::filesystem::path host = platform::toHostPath(root);
  std::filesystem::create_directory_symlink(".", host / "self");
  std::filesystem::create_directory_symlink("sub", host / "again");

  std::vector<std::string> collected;
  traverseFolder(root, collected);
  std::multiset<std::filesystem::path> files;
  for (const std::string& path : collected) files.insert(std::filesystem::canonical(platform::toHostPath(path)));
  const std::filesystem::path real = std::filesystem::canonical(host);
  EXPECT_EQ(files, (std::multiset<std::filesystem::path>{real / "a.txt", real / "sub" / "b.txt"}));
  std::filesystem::remove_all(host);
}

// A folder name without a backslash, as the folder of "C://Spectrum//x.txt" is, names the root of
// the current drive, C:, both for the listing and for telling folders walked before.
TEST(TraverseFolderTest, AnEmptyFolderNameWalksTheRootOfDriveC) {
  writeFile("C:\\top-level.txt", "t");
  writeFile("C:\\rootwalk\\inner.txt", "i");
  std::vector<std::string> collected;
  traverseFolder("", collected);
  EXPECT_NE(std::find(collected.begin(), collected.end(), "\\top-level.txt"), collected.end());
  EXPECT_NE(std::find(collected.begin(), collected.end(), "\\rootwalk\\inner.txt"), collected.end());
  std::filesystem::remove(platform::toHostPath("C:\\top-level.txt"));
  std::filesystem::remove_all(platform::toHostPath("C:\\rootwalk"));
}

class RecordingTest : public DatabaseWindowTest {};

TEST_P(RecordingTest, ClosedDatabaseOrMissingTestParameterRecordNothing) {
  click(res::kIdcUpdate);
  EXPECT_EQ(dlg->Status(), "Prompt:Please open DB first");
  EXPECT_TRUE(dlg->m_dlgDBset.isVisible());

  openDatabase();
  writeFile("C:\\rec\\a.txt", testsupport::spectrumText(20, 1));
  Pname = "C:\\rec";
  click(res::kIdcUpdate);
  EXPECT_EQ(dlg->Status(), "Prompt: Please set test parameter first");
  EXPECT_TRUE(dlg->m_dlgTparameter.isVisible());
  EXPECT_EQ(db->countRows(), 0);
}

TEST_P(RecordingTest, TheStatusAreaCountsTheFilesAfterTheStartText) {
  writeFile("C:\\rec\\a.txt", testsupport::spectrumText(20, 1));
  // Too large to store: its message box is shown while the recording goes through the folder.
  writeFile("C:\\rec\\b.txt", std::string(kMaxSpectrumFileBytes + 1, '1'));
  writeFile("C:\\rec\\c.txt", testsupport::spectrumText(20, 2));
  std::vector<std::string> traversal;
  traverseFolder("C:\\rec", traversal);
  const auto big = std::find(traversal.begin(), traversal.end(), "C:\\rec\\b.txt");
  ASSERT_NE(big, traversal.end());
  const int position = static_cast<int>(big - traversal.begin()) + 1;

  // What the status area shows while that file is refused.
  std::string statusMeanwhile;
  bool barShown = false;
  int barValue = -1, barMaximum = -1;
  prompts->onMessage = [&](const platform::MessageBoxRequest&) {
    statusMeanwhile = dlg->Status();
    barShown = dlg->m_Progress.bar()->isVisible();
    barValue = dlg->m_Progress.bar()->value();
    barMaximum = dlg->m_Progress.bar()->maximum();
  };
  openDatabase();
  setTestParameters("W1", 1, 1, "n", "C:\\rec\\a.txt");
  click(res::kIdcUpdate);
  prompts->onMessage = nullptr;

  EXPECT_EQ(statusMeanwhile,
            "Prompt: Writing data, please wait... (file " + std::to_string(position) + " of 3)");
  EXPECT_TRUE(barShown);
  EXPECT_EQ(barValue, position);
  EXPECT_EQ(barMaximum, 3);
  EXPECT_EQ(dlg->Status(), "Prompt: Successful insert 2 data");
  EXPECT_FALSE(dlg->m_Progress.bar()->isVisible());
}

// Before "Update" writes, the folder's files are offered, all ticked; only those left ticked are
// recorded, numbered one after another; a cancel records nothing.
TEST_P(RecordingTest, TheChecklistChoosesWhichFilesBecomeRecords) {
  int seed = 0;
  for (const char* name : {"a.txt", "sub\\b.txt", "c.ngs", "d.txt"})
    writeFile(std::string("C:\\lib\\") + name, testsupport::spectrumText(20, ++seed));
  std::vector<std::string> files;
  traverseFolder("C:\\lib", files);
  ASSERT_EQ(files.size(), 4u);
  openDatabase();
  setTestParameters("W1", 5, 1, "Type1", "C:\\lib\\a.txt");

  dlg->SetStatus("before");
  prompts->checklistAnswers.push_back(std::nullopt);
  click(res::kIdcUpdate);
  EXPECT_EQ(db->countRows(), 0);
  EXPECT_EQ(T_ID, 5);
  EXPECT_EQ(dlg->Status(), "before");
  ASSERT_EQ(prompts->checklists.size(), 1u);
  const platform::ChecklistRequest& offered = prompts->checklists[0];
  EXPECT_EQ(offered.title, "Record spectra");
  EXPECT_EQ(offered.text, "The files of C:\\lib to record, numbered from W1-5:");
  std::vector<std::string> named;
  for (const std::string& path : files) named.push_back(path.substr(std::string("C:\\lib\\").size()));
  EXPECT_EQ(offered.items, named) << "named within the folder, in the order they are recorded";

  // The first and the last ticked.
  prompts->checklistAnswers.push_back(std::vector<bool>{true, false, false, true});
  const std::size_t logged = platform::runLogText().size();
  click(res::kIdcUpdate);
  EXPECT_EQ(dlg->Status(), "Prompt: Successful insert 2 data");
  EXPECT_EQ(T_ID, 7);
  const auto rows = db->readRows("select ID, Rpath from data order by ID");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"W1-5", files[0]}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"W1-6", files[3]}));
  // The run log has the recording, each record and its end.
  const std::string log = platform::runLogText().substr(logged);
  std::size_t at = 0;
  for (const std::string& entry : {std::string("Recording 2 file(s) of C:\\lib from W1-5"),
                                   "Recorded W1-5 (Type1) from " + files[0], "Recorded W1-6 (Type1) from " + files[3],
                                   std::string("Prompt: Successful insert 2 data")}) {
    at = log.find("  " + entry + "\n", at);
    EXPECT_NE(at, std::string::npos) << entry << " in\n" << log;
  }
}

TEST_P(RecordingTest, FolderOfMixedFilesGivesOneRowPerSpectrumFile) {
  std::map<std::string, std::string> texts;
  for (int i = 0; i < 3; ++i) {
    const std::string path = "C:\\rec\\spectrum-" + std::to_string(i) + ".txt";
    texts[path] = testsupport::spectrumText(1581, i);
    writeFile(path, texts[path]);
  }
  // The instrument's own file, JCAMP-DX, is stored as spectrum text ("%f" TAB "%f" CR LF).
  std::string jcamp = "##TITLE=instrument\r\n##JCAMP-DX=4.24\r\n##NPOINTS=16\r\n##XYPOINTS=(XY..XY)\r\n";
  std::string converted;
  std::vector<double> values;
  for (int i = 0; i < 16; ++i) {
    const double x = 520.25 + 1.25 * i, y = 1000 + 2.5 * i;
    char line[64];
    std::snprintf(line, sizeof line, "%.2f, %.1f\r\n", x, y);
    jcamp += line;
    std::snprintf(line, sizeof line, "%f\t%f\r\n", x, y);
    converted += line;
    values.insert(values.end(), {x, y});
  }
  writeFile("C:\\rec\\instrument.ngs", jcamp + "##END=\r\n");
  texts["C:\\rec\\instrument.ngs"] = converted;
  writeFile("C:\\rec\\field.bmp", "BM");

  openDatabase();
  const std::string name = "O'Brien's \"cells\"";
  setTestParameters("W1", 5, 12, name, "C:\\rec\\field.bmp");
  ASSERT_EQ(Pname, "C:\\rec");
  click(res::kIdcUpdate);

  // The picture is not a spectrum: named in one message at the end, and no number used.
  ASSERT_EQ(prompts->messages.size(), 1u) << messagesText();
  EXPECT_EQ(prompts->messages[0].text,
            "1 file is not a spectrum and was not recorded:\n"
            "The file C:\\rec\\field.bmp is not a spectrum: line 1: no line begins with a number");
  EXPECT_EQ(T_ID, 9);
  EXPECT_EQ(dlg->Status(), "Prompt: Successful insert 4 data");
  EXPECT_EQ(dlg->m_dlgTparameter.itemText(kStartIdBox), "9");
  EXPECT_EQ(dlg->m_nFileCount, 5);
  EXPECT_EQ(dlg->m_vecSpectrum, values);

  // Numbers follow the traversal order; every row carries its own file's spectrum byte for byte.
  std::vector<std::string> traversal;
  traverseFolder("C:\\rec", traversal);
  std::vector<std::string> spectrumFiles;
  for (const auto& p : traversal) if (texts.count(p)) spectrumFiles.push_back(p);
  const auto rows = db->readRows("select ID, `Project ID`, Name, Rpath, Raman, Wavelength, Coordinate from data");
  ASSERT_EQ(rows.size(), 4u);
  std::map<std::string, std::vector<std::string>> byId;
  for (const auto& r : rows) byId[r[0]] = r;
  for (int i = 0; i < 4; ++i) {
    const std::string id = "W1-" + std::to_string(5 + i);
    SCOPED_TRACE(id);
    ASSERT_TRUE(byId.count(id));
    const auto& r = byId[id];
    EXPECT_EQ(r[1], "12");
    EXPECT_EQ(r[2], name);
    EXPECT_EQ(r[3], spectrumFiles[i]);
    EXPECT_EQ(r[4], texts[spectrumFiles[i]]);
    EXPECT_EQ(r[5], "532");
    EXPECT_EQ(r[6], " ");
  }
  // The acquisition file of 1581 lines is stored whole, as the command-line client sees it too.
  EXPECT_EQ(std::count(texts["C:\\rec\\spectrum-0.txt"].begin(), texts["C:\\rec\\spectrum-0.txt"].end(), '\n'), 1581);

  // The listing afterwards shows every row and counts them.
  EXPECT_EQ(dlg->m_ListRecords->itemCount(), 4);
  EXPECT_EQ(Dnumber, 4);
  std::set<std::string> listed;
  for (const auto& id : listColumn(0)) listed.insert(id);
  EXPECT_EQ(listed, (std::set<std::string>{"W1-5", "W1-6", "W1-7", "W1-8"}));

  // A second recording writes the same spectra again under new numbers.
  prompts->messages.clear();
  click(res::kIdcUpdate);
  EXPECT_EQ(T_ID, 13);
  EXPECT_EQ(db->countRows(), 8);
  EXPECT_EQ(Dnumber, 8);
}

// A spectrum this window acquired is recorded with what its acquisition knew; a file from
// elsewhere in the same folder keeps the blanks recording writes for every file.
TEST_P(RecordingTest, AcquiredSpectraCarryTheirAcquisitionAndOtherFilesTheBlanks) {
  writeFile("C:\\Spectrum\\1-2-3.txt", testsupport::spectrumText(1581, 1));
  writeFile("C:\\Spectrum\\from-elsewhere.txt", testsupport::spectrumText(1581, 2));
  dlg->instrumentSettings_.integrationTimeS = 2.5;
  clock->nowMs_ = 1804136767000;  // 2027-03-04 05:06:07 UTC
  // As the acquisition names its files: forward slashes doubled.
  acquisition::MeasuredCell cell;
  cell.x = 12.5;
  cell.y = -3.25;
  cell.imagePath = "C://Picture//Picture-1-2-3.bmp";
  cell.spectrumPath = "C://Spectrum//1-2-3.txt";
  dlg->showMeasuredCell(cell);

  openDatabase();
  setTestParameters("W1", 1, 1, "n", "C:\\Spectrum\\1-2-3.txt");
  click(res::kIdcUpdate);
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
  const auto rows = db->readRows("select Rpath, `Acquisition time`, Date, Coordinate, Image from data order by Rpath");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "C:\\Spectrum\\1-2-3.txt");
  EXPECT_DOUBLE_EQ(std::stod(rows[0][1]), 2.5);
  EXPECT_EQ(std::vector<std::string>(rows[0].begin() + 2, rows[0].end()),
            (std::vector<std::string>{"2027-03-04 05:06:07", "12.500000,-3.250000", "C:\\Picture\\Picture-1-2-3.bmp"}));
  EXPECT_EQ(rows[1][0], "C:\\Spectrum\\from-elsewhere.txt");
  EXPECT_DOUBLE_EQ(std::stod(rows[1][1]), 0);
  EXPECT_EQ(std::vector<std::string>(rows[1].begin() + 2, rows[1].end()), (std::vector<std::string>{" ", " ", " "}));
}

TEST_P(RecordingTest, FilesThatCannotBeStoredWholeAreReportedNotCut) {
  // Larger than the column can hold: refused with a message, its number used up.
  const std::string big = "C:\\big\\huge.txt";
  writeFile(big, std::string(kMaxSpectrumFileBytes + 1, '1'));
  openDatabase();
  setTestParameters("W2", 1, 1, "n", big);
  // A file that is not a spectrum is left out and named at the end, with no number used.
  writeFile("C:\\big\\unread.ngs", "x");
  const std::string small = testsupport::spectrumText(20, 4);
  writeFile("C:\\big\\small.txt", small);
  click(res::kIdcUpdate);
  ASSERT_EQ(prompts->messages.size(), 2u) << messagesText();
  EXPECT_NE(prompts->messages[0].text.find("huge.txt"), std::string::npos);
  EXPECT_EQ(prompts->messages[1].text,
            "1 file is not a spectrum and was not recorded:\n"
            "The file C:\\big\\unread.ngs is not a spectrum: line 1: no line begins with a number");
  EXPECT_EQ(T_ID, 3);
  EXPECT_EQ(dlg->Status(), "Prompt: Successful insert 1 data");
  const auto rows = db->readRows("select Rpath, Raman from data");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "C:\\big\\small.txt");
  EXPECT_EQ(rows[0][1], small);
}

TEST_P(RecordingTest, FailedInsertIsReportedUsesItsNumberAndRecordingGoesOn) {
  writeFile("C:\\fail\\a.txt", testsupport::spectrumText(20, 1));
  writeFile("C:\\fail\\b.txt", testsupport::spectrumText(20, 2));
  openDatabase();
  setTestParameters("W3", 1, 1, "n", "C:\\fail\\a.txt");
  // A table that takes no rows: a column the recorder cannot fill.
  ASSERT_TRUE(db->connection().execute("drop table data").ok());
  ASSERT_TRUE(db->connection().execute("create table data (ID varchar(10) not null)").ok());
  click(res::kIdcUpdate);
  EXPECT_EQ(prompts->messages.size(), 2u);
  EXPECT_EQ(T_ID, 3);
  EXPECT_EQ(dlg->Status(), "Prompt: Successful insert 0 data");
}

// A database that can take no more rows: SQLite's file may grow by a few pages only (the
// connection's max_page_count, SQLite's own "database or disk is full"); MariaDB's table is one
// whose data file may not pass 64 KB (MyISAM with the smallest row pointers: "The table is
// full"). A disk that fills up gives the same errors.
TEST_P(RecordingTest, AFullDatabaseStopsTheRecordingAtTheFirstFileItRefusesWithOneMessage) {
  if (GetParam() == Backend::kMariaDb) {
    ASSERT_TRUE(db->connection().execute("alter table data engine = MyISAM max_rows = 1 avg_row_length = 1").ok());
  }
  for (int i = 0; i < 8; ++i)
    writeFile("C:\\full\\f" + std::to_string(i) + ".txt", testsupport::spectrumText(1581, i));
  openDatabase();
  if (GetParam() == Backend::kSqlite) {
    const auto pages = db->readRows("PRAGMA page_count");
    ASSERT_EQ(pages.size(), 1u);
    platform::Result limit;
    ASSERT_TRUE(dlg->m_Database.query("PRAGMA max_page_count = " + std::to_string(std::stoi(pages[0][0]) + 20), {},
                                      &limit).ok());
    ASSERT_TRUE(limit.next());
  }
  setTestParameters("W5", 1, 1, "full", "C:\\full\\f0.txt");
  click(res::kIdcUpdate);

  const long long stored = db->countRows();
  ASSERT_GT(stored, 0);
  ASSERT_LT(stored, 8) << "the database never filled up";
  std::vector<std::string> order;
  traverseFolder("C:\\full", order);
  const std::string refused = order[static_cast<std::size_t>(stored)] + " (W5-" + std::to_string(stored + 1) + ")";
  ASSERT_EQ(prompts->messages.size(), 1u) << messagesText();
  const std::string& text = prompts->messages[0].text;
  EXPECT_EQ(text.rfind("The data source is full; the recording stopped.\n" + refused +
                           " and the files after it were not recorded.\n",
                       0),
            0u)
      << text;
  EXPECT_EQ(dlg->Status(), "Prompt: The data source is full, " + std::to_string(stored) + " data inserted");
  // The refused file's number is used up, the later files' are not.
  EXPECT_EQ(T_ID, stored + 2);
  EXPECT_EQ(dlg->m_dlgTparameter.itemText(kStartIdBox), std::to_string(stored + 2));
  // The data source still answers: what was stored is listed.
  EXPECT_TRUE(dlg->m_Database.isOpen());
  EXPECT_EQ(dlg->m_ListRecords->itemCount(), stored);
}

// A file that goes away between the checklist and its turn (another program moved it) stops the
// recording there, with its name; what was stored before it stays, and is listed.
TEST_P(RecordingTest, AFileGoneBeforeItsTurnStopsTheRecordingAndWhatWasStoredIsListed) {
  for (int i = 0; i < 4; ++i)
    writeFile("C:\\gone\\f" + std::to_string(i) + ".txt", testsupport::spectrumText(1581, i));
  openDatabase();
  setTestParameters("W6", 1, 1, "gone", "C:\\gone\\f0.txt");
  std::vector<std::string> order;
  traverseFolder("C:\\gone", order);
  ASSERT_EQ(order.size(), 4u);
  // The third file of the folder's order goes while the checklist is open.
  prompts->onChecklist = [&](const platform::ChecklistRequest&) {
    std::filesystem::remove(platform::toHostPath(order[2]));
  };
  click(res::kIdcUpdate);

  EXPECT_EQ(db->countRows(), 2);
  ASSERT_EQ(prompts->messages.size(), 1u) << messagesText();
  EXPECT_EQ(prompts->messages[0].text, "Cannot open the file " + order[2]);
  EXPECT_EQ(dlg->Status(), "Prompt: Cannot open the file " + order[2] + ", 2 data inserted");
  // The two stored files took W6-1 and W6-2; the next recording goes on from W6-3.
  EXPECT_EQ(T_ID, 3);
  EXPECT_EQ(dlg->m_dlgTparameter.itemText(kStartIdBox), "3");
  EXPECT_EQ(dlg->m_ListRecords->itemCount(), 2);
}

TEST_P(RecordingTest, NamesThatAreNotUtf8AreStoredAndReadBackAsTheyAre) {
  // A Latin-1 micro sign (0xB5) in the file's name.
  const std::string path = "C:\\latin\\\xB5m-cell.txt";
  const std::string text = testsupport::spectrumText(20, 5);
  writeFile(path, text);
  openDatabase();
  setTestParameters("W1", 1, 1, "cells", path);
  click(res::kIdcUpdate);
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
  EXPECT_EQ(dlg->Status(), "Prompt: Successful insert 1 data");

  // Byte for byte in the table, as the command-line client sees it.
  auto hexOf = [](const std::string& bytes) {
    std::string hex;
    char two[3];
    for (unsigned char b : bytes) std::snprintf(two, sizeof two, "%02X", b), hex += two;
    return hex;
  };
  const auto stored = db->clientQuery("select hex(ID), hex(Rpath), hex(Raman) from data");
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 1u);
  EXPECT_EQ((*stored)[0], hexOf("W1-1") + "\t" + hexOf(path) + "\t" + hexOf(text));

  // And read back identically: the listing, the record display and the identification.
  ASSERT_EQ(dlg->m_ListRecords->itemCount(), 1);
  EXPECT_EQ(listColumn(6), std::vector<std::string>{path});
  EXPECT_EQ(listColumn(9), std::vector<std::string>{text});
  clickRecord(0);
  EXPECT_EQ(dlg->m_dSpecX[1], 401.75);  // the second line: 400.5 + 1.25
  EXPECT_EQ(dlg->m_dSpecY[0], 1005.0);  // the first: 1000 + 500 sin 0 + 5
  EXPECT_EQ(dlg->m_dSpecY[20], 0.0);
  prompts->fileAnswers.push_back(path);
  dlg->setChecked(res::kIdcEuclidean, true);
  click(res::kIdcIdentify);
  ASSERT_EQ(dlg->m_ListResult->itemCount(), 1);
  EXPECT_EQ(dlg->m_ListResult->itemText(0, 0), "W1-1");
  EXPECT_EQ(dlg->m_ListResult->itemText(0, 2), "0.000000");
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordingTest, databaseBackends(), testsupport::backendParamName);

}  // namespace
