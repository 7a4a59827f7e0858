// Clicking a record shows it; "Delete" deletes the record of the row it removes; the Cell page's
// click shows a measured cell.

#include <QKeyEvent>

#include "database_window_fixture.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/run_log.h"
#include "platform/widgets/tab_control.h"

namespace {

using testsupport::DataRow;

// The same function gives the stored Image and the expected path, so the two compare as equal
// text. The relative path depends on the working directory, which must hold data/cell.bmp.
std::string cellPicture() { return platform::toWindowsPath(std::filesystem::absolute("data/cell.bmp").string()); }

class RecordDisplayTest : public DatabaseWindowTest {
 protected:
  // The second argument of spectrumText() is the length of the id: 4 for "W1-5", 5 for "W1-50". A
  // case that rebuilds the expected text must pass the same number. A failing ASSERT here leaves
  // only this helper, not the case that called it.
  void addRecords(std::initializer_list<const char*> ids) {
    for (const char* id : ids) {
      DataRow row;
      row.id = id;
      row.image = cellPicture();
      row.raman = testsupport::spectrumText(1581, static_cast<int>(std::string(id).size()));
      ASSERT_TRUE(db->insertRow(row).ok());
    }
  }
  // An id that is not listed gives the number of rows, one past the last. With two rows left, 2
  // therefore means gone and a result below 2 means still listed.
  int rowOf(const std::string& id) {
    const auto ids = listColumn(0);
    return static_cast<int>(std::find(ids.begin(), ids.end(), id) - ids.begin());
  }
  // Reads the table through the test's own access, not the window's list, so the cases can compare
  // the two. A set makes the order of the rows irrelevant.
  std::set<std::string> storedIds() {
    std::set<std::string> ids;
    for (const auto& r : db->readRows("select ID from data")) ids.insert(r[0]);
    return ids;
  }
};

TEST_P(RecordDisplayTest, ClickShowsTheRecordsSpectrumPictureAndTabs) {
  addRecords({"W1-5", "W1-6"});
  openDatabase();
  // The row is looked up by id because the order of the listing is the database's choice.
  const int row = rowOf("W1-6");
  clickRecord(row, 3);
  EXPECT_EQ(dlg->m_strSelectedID, "W1-6");
  EXPECT_EQ(dlg->m_ctrlGraph.caption(), "Raman Spectrum");
  EXPECT_EQ(dlg->m_ctrlGraph.elementName(), "W1-6");
  // An ASSERT, because the loop below walks exactly this many points and compares them with the
  // first 1404 lines of the stored text.
  ASSERT_EQ(dlg->m_ctrlGraph.pointCount(), 1404);

  // The expected points, straight from the stored text's lines.
  const std::string text = testsupport::spectrumText(1581, 4);
  // The start values lie beyond any point, so the first point replaces all four.
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  size_t at = 0;
  for (int i = 0; i < 1404; ++i) {
    // Each line is x, a tab, y and "\r\n". For "1600.5\t230.25\r\n" at offset 0, tab is 6 and end
    // is 13, so x is the 6 characters from 0, y the 6 from 7, and the next line starts at 15.
    const size_t tab = text.find('\t', at), end = text.find("\r\n", tab);
    const double x = std::stod(text.substr(at, tab - at)), y = std::stod(text.substr(tab + 1, end - tab - 1));
    EXPECT_DOUBLE_EQ(dlg->m_dSpecX[i], x) << i;
    EXPECT_DOUBLE_EQ(dlg->m_dSpecY[i], y) << i;
    minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    at = end + 2;
  }
  // The axes must span exactly the smallest and largest plotted values, with no margin added.
  EXPECT_DOUBLE_EQ(dlg->m_ctrlGraph.rangeX().min, minX);
  EXPECT_DOUBLE_EQ(dlg->m_ctrlGraph.rangeX().max, maxX);
  EXPECT_DOUBLE_EQ(dlg->m_ctrlGraph.rangeY().min, minY);
  EXPECT_DOUBLE_EQ(dlg->m_ctrlGraph.rangeY().max, maxY);

  EXPECT_TRUE(dlg->m_Picture->hasImage());
  EXPECT_EQ(dlg->m_Picture->path(), cellPicture());
  EXPECT_EQ(dlg->m_pagePicture.m_Picture->path(), cellPicture());
  EXPECT_EQ(dlg->m_Tab1->curSel(), 0) << "the plot shows the record: its tab is the one selected";
  EXPECT_FALSE(dlg->m_pagePicture.isVisible());

  // Below the last row nothing changes.
  platform::Notification below;
  // A click beneath the rows arrives with row -1, which must not be used as an index.
  below.row = -1;
  dlg->dispatch(res::kIdcListRecords, platform::Event::Click, below);
  EXPECT_EQ(dlg->m_strSelectedID, "W1-6");
}

// The view tabs name the page shown, so "Video" switches to the field of view again; a record
// without a picture of its own (a blank Image, as recorded from elsewhere) leaves the pictures
// showing the field.
TEST_P(RecordDisplayTest, AfterARecordTheVideoTabShowsTheFieldAgain) {
  DataRow row;
  row.id = "W1-1";
  row.raman = testsupport::spectrumText(1581, 1);
  ASSERT_TRUE(db->insertRow(row).ok());
  openDatabase();
  // The picture page is brought up first, so that its hiding and the return to tab 0 can only come
  // from the click on the record.
  click(res::kIdcVideo);
  // Remembered before the record is clicked, to prove afterwards that the blank Image did not
  // replace it.
  const std::string field = dlg->m_strImagePath;
  ASSERT_TRUE(dlg->m_pagePicture.isVisible());
  ASSERT_EQ(dlg->m_Tab1->curSel(), 1);

  clickRecord(0);
  EXPECT_EQ(dlg->m_ctrlGraph.elementName(), "W1-1");
  EXPECT_EQ(dlg->m_Tab1->curSel(), 0);
  EXPECT_FALSE(dlg->m_pagePicture.isVisible());
  EXPECT_EQ(dlg->m_Picture->path(), field);
  EXPECT_TRUE(dlg->m_Picture->hasImage());

  selectTab(res::kIdcTab1, 1);
  EXPECT_TRUE(dlg->m_pagePicture.isVisible());
  EXPECT_EQ(dlg->m_pagePicture.m_Picture->path(), field);
  EXPECT_TRUE(dlg->m_pagePicture.m_Picture->hasImage());

  // The same after File > Open... (the instrument here is the test's stand-in).
  prompts->fileAnswers.push_back(std::string("C:\\spectra\\open.txt"));
  // The file answer has to be queued before the command, which asks for it while it runs.
  command(res::kIdFileOpen);
  EXPECT_EQ(dlg->m_Tab1->curSel(), 0);
  EXPECT_FALSE(dlg->m_pagePicture.isVisible());
  selectTab(res::kIdcTab1, 1);
  EXPECT_TRUE(dlg->m_pagePicture.isVisible());
  EXPECT_TRUE(dlg->m_pagePicture.m_Picture->hasImage());
}

TEST_P(RecordDisplayTest, DeleteRemovesTheRecordOfTheRemovedRow) {
  // "W1-5" is the beginning of "W1-50", so a delete that matched loosely would take both.
  addRecords({"W1-5", "W1-6", "W1-50"});
  openDatabase();
  clickRecord(rowOf("W1-5"));
  click(res::kIdcDelete);
  EXPECT_EQ(storedIds(), (std::set<std::string>{"W1-6", "W1-50"}));
  EXPECT_EQ(listColumn(0).size(), 2u);
  EXPECT_EQ(rowOf("W1-5"), 2);
  EXPECT_EQ(dlg->Status(), "Prompt: Successful delete data");

  // A row chosen with the keyboard after a click: that row's record goes, and only that one.
  clickRecord(0);
  const std::string clicked = listColumn(0)[0];
  // The key moves the selection to row 1 while the last click was on row 0. A delete that went by
  // the click would remove the wrong record, the one kept in clicked.
  QTest::keyClick(dlg->m_ListRecords, Qt::Key_Down);
  ASSERT_EQ(dlg->m_ListRecords->firstSelectedRow(), 1);
  click(res::kIdcDelete);
  EXPECT_EQ(storedIds(), std::set<std::string>{clicked});
  EXPECT_EQ(listColumn(0), std::vector<std::string>{clicked});
}

// Several selected records go after one question; No keeps them all.
TEST_P(RecordDisplayTest, SeveralSelectedRecordsAreDeletedAfterOneQuestion) {
  addRecords({"W1-5", "W1-6", "W1-50", "W1-7"});
  openDatabase();
  clickRecord(rowOf("W1-5"));
  // Ctrl adds a row to the selection where a plain click would replace it. The click goes to the
  // viewport, which is where an item view receives the mouse and what the cell rectangle is
  // measured in.
  QTest::mouseClick(dlg->m_ListRecords->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    dlg->m_ListRecords->cellRect(rowOf("W1-50"), 1).center());
  QTest::mouseClick(dlg->m_ListRecords->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    dlg->m_ListRecords->cellRect(rowOf("W1-7"), 1).center());
  ASSERT_EQ(dlg->m_ListRecords->selectedRows().size(), 3u);

  // Answers are queued before the click, since the question is asked while the click is handled.
  // false stands for No.
  prompts->questionAnswers.push_back(false);
  click(res::kIdcDelete);
  ASSERT_EQ(prompts->questions.size(), 1u);
  EXPECT_EQ(prompts->questions[0].text, "Delete the 3 selected records?");
  EXPECT_EQ(db->countRows(), 4);
  EXPECT_EQ(listColumn(0).size(), 4u);

  // Another client deletes W1-7 meanwhile: it is said, and its row stays.
  ASSERT_TRUE(db->clientQuery("delete from data where ID = 'W1-7'"));
  prompts->questionAnswers.push_back(true);
  // The three rows are still selected after the No, so nothing is clicked again. W1-5 and W1-50
  // are deleted and W1-7 is not found, hence "2 data" in the status and 4 - 2 = 2 rows left in the
  // list.
  click(res::kIdcDelete);
  EXPECT_EQ(storedIds(), std::set<std::string>{"W1-6"});
  EXPECT_EQ(listColumn(0).size(), 2u);
  EXPECT_LT(rowOf("W1-7"), 2);
  EXPECT_EQ(dlg->Status(), "Prompt: Successful delete 2 data; not in the table: W1-7");
  const std::string log = platform::runLogText();
  // The line end is part of the text searched for: without it "W1-5" would also be found in the
  // entry of W1-50.
  for (const char* entry : {"  Deleted record W1-50\n", "  Deleted record W1-5\n"})
    EXPECT_NE(log.find(entry), std::string::npos) << entry;
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();

  // One record needs no question.
  clickRecord(rowOf("W1-6"));
  click(res::kIdcDelete);
  // The count runs from the start of the case: one question answered No, one answered Yes, and
  // none added by this delete.
  EXPECT_EQ(prompts->questions.size(), 2u);
  EXPECT_TRUE(storedIds().empty());
}

TEST_P(RecordDisplayTest, FailedDeleteIsReportedAndKeepsTheRow) {
  addRecords({"W1-5"});
  openDatabase();
  clickRecord(0);
  dlg->SetStatus("before");
  // Closing only the window's connection makes the delete fail while the row stays listed and
  // selected. countRows() still works below because it does not use that connection.
  dlg->m_Database.close();
  click(res::kIdcDelete);
  ASSERT_EQ(prompts->messages.size(), 1u);
  EXPECT_FALSE(prompts->messages[0].text.empty());
  EXPECT_EQ(dlg->Status(), "before");
  EXPECT_EQ(listColumn(0), std::vector<std::string>{"W1-5"});
  EXPECT_EQ(db->countRows(), 1);

  // With nothing selected there is nothing to delete.
  ASSERT_TRUE(dlg->m_Database.open(db->connectString()).ok());
  dlg->m_ListRecords->clearSelection();
  click(res::kIdcDelete);
  EXPECT_EQ(db->countRows(), 1);
  EXPECT_EQ(dlg->Status(), "before");
}

TEST_P(RecordDisplayTest, DeleteOfARecordNoLongerStoredSaysSoAndKeepsTheRow) {
  addRecords({"W1-5", "W1-6"});
  openDatabase();
  // Another client deletes W1-5 after the listing.
  ASSERT_TRUE(db->clientQuery("delete from data where ID = 'W1-5'"));
  clickRecord(rowOf("W1-5"));
  dlg->SetStatus("before");
  click(res::kIdcDelete);
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
  EXPECT_EQ(dlg->Status(), "Prompt: No data deleted, the record W1-5 is not in the table");
  EXPECT_EQ(listColumn(0).size(), 2u);
  EXPECT_LT(rowOf("W1-5"), 2);
  EXPECT_EQ(storedIds(), std::set<std::string>{"W1-6"});

  // The record still stored is deleted as before.
  clickRecord(rowOf("W1-6"));
  click(res::kIdcDelete);
  EXPECT_EQ(dlg->Status(), "Prompt: Successful delete data");
  EXPECT_EQ(listColumn(0), std::vector<std::string>{"W1-5"});
  EXPECT_TRUE(storedIds().empty());
}

// The TEST_P cases above run only through this line. Those of CellPageTest below use TEST_F: they
// need no database and run once.
INSTANTIATE_TEST_SUITE_P(Backends, RecordDisplayTest, databaseBackends(), testsupport::backendParamName);

// Fills the list of the page by hand, so that a click can be tested without measuring a cell
// first.
class CellPageTest : public MainWindowTest {
 protected:
  void addCell(const std::string& image, const std::string& spectrum) {
    platform::ListControl* l = dlg->m_pageInformation.m_List;
    // The number in column 0 is the count before the insertion, so the first cell is "0". Columns
    // 2 and 3 hold the paths of the picture and the spectrum.
    const int row = l->insertItem(l->itemCount(), std::to_string(l->itemCount()));
    l->setItemText(row, 1, "1.000000,2.000000");
    l->setItemText(row, 2, image);
    l->setItemText(row, 3, spectrum);
  }
  // Hands the event straight to the page, with no mouse involved, so the selection of the list
  // plays no part.
  void clickCell(int row, int column) {
    platform::Notification n;
    n.row = row;
    n.column = column;
    dlg->m_pageInformation.dispatch(res::kIdcListInformation, platform::Event::Click, n);
  }
};

TEST_F(CellPageTest, ClickShowsTheCellsSpectrumAndPictureAndColumnZeroOnlyRedraws) {
  // 16 points each, the fewest a spectrum file holds.
  std::string first = "1600.5\t230.25\r\n1601.5\t231\r\n", caps;
  // Two lines from above and 14 from 1602 to 1615 make 16; the loop for caps gives 16 as well,
  // from 9 to 24.
  for (int x = 1602; x < 1616; ++x) first += std::to_string(x) + "\t1\r\n";
  for (int x = 9; x < 25; ++x) caps += std::to_string(x) + "\t9\r\n";
  writeFile("C:\\Spectrum\\1-2-3.txt", first);
  writeFile("C:\\Spectrum\\caps.TXT", caps);
  addCell(cellPicture(), "C:\\Spectrum\\1-2-3.txt");
  // No such picture is written here. The first message counted below is the one for gone.txt, so a
  // missing picture raises none.
  addCell("C:\\none.bmp", "C:\\Spectrum\\caps.TXT");
  // Set to the other tab first, so that the return to tab 0 is seen to come from the click.
  dlg->m_Tab1->setCurSel(1);
  clickCell(0, 3);
  EXPECT_EQ(dlg->m_Tab1->curSel(), 0);
  EXPECT_EQ(dlg->m_Picture->path(), cellPicture());
  EXPECT_EQ(dlg->m_ctrlGraph.elementName(), "C:\\Spectrum\\1-2-3.txt");
  EXPECT_EQ(dlg->m_ctrlGraph.pointCount(), 1404);
  EXPECT_DOUBLE_EQ(dlg->m_pageInformation.m_dFileX[0], 1600.5);
  EXPECT_DOUBLE_EQ(dlg->m_pageInformation.m_dFileY[1], 231);
  EXPECT_DOUBLE_EQ(dlg->m_pageInformation.m_dFileX[2], 1602);
  // Index 16 is the first behind the 16 points of the file and must be zero, though the graph is
  // still given 1404 points.
  EXPECT_DOUBLE_EQ(dlg->m_pageInformation.m_dFileX[16], 0);

  // A spectrum is read by its content, whatever its name.
  clickCell(1, 2);
  EXPECT_DOUBLE_EQ(dlg->m_pageInformation.m_dFileX[0], 9);
  EXPECT_EQ(dlg->m_ctrlGraph.elementName(), "C:\\Spectrum\\caps.TXT");

  dlg->m_Tab1->setCurSel(1);
  // A click in column 0 takes the name off the graph but leaves the tab and the number of points
  // alone.
  clickCell(0, 0);
  EXPECT_EQ(dlg->m_ctrlGraph.elementName(), "");
  EXPECT_EQ(dlg->m_Tab1->curSel(), 1);
  EXPECT_EQ(dlg->m_ctrlGraph.pointCount(), 1404);

  // A spectrum file that cannot be read, or is not a spectrum, is reported in a message box and
  // the status line; the graph keeps what it showed.
  addCell(cellPicture(), "C:\\Spectrum\\gone.txt");
  clickCell(2, 1);
  ASSERT_EQ(prompts->messages.size(), 1u);
  EXPECT_EQ(prompts->messages[0].text, "Cannot open the file C:\\Spectrum\\gone.txt");
  EXPECT_EQ(dlg->Status(), "Prompt: Cannot open the file C:\\Spectrum\\gone.txt");
  // The name is that of a usual spectrum file, so only its content can get it refused.
  writeFile("C:\\Spectrum\\note.txt", "hello\r\n");
  addCell(cellPicture(), "C:\\Spectrum\\note.txt");
  clickCell(3, 1);
  ASSERT_EQ(prompts->messages.size(), 2u);
  EXPECT_EQ(prompts->messages[1].text,
            "The file C:\\Spectrum\\note.txt is not a spectrum: line 1: no line begins with a number");
  // Still empty from the click in column 0: neither failed file put its name on the graph.
  EXPECT_EQ(dlg->m_ctrlGraph.elementName(), "");
}

}  // namespace
