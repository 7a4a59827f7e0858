// The lists as a reader meets them: columns wide enough for what they hold, sorted by a click on
// a header without the program's rows changing their order, paths shown readable.

#include <QHeaderView>
#include <QTest>

#include "identification/euclidean_method.h"
#include "main_window_fixture.h"
#include "platform/widgets/paths.h"
#include "resources/resource.h"

namespace {

// Tests the ordering and path helpers on plain strings first, then the list controls of the real
// window. The window tests set two views of one list side by side: model indexes give rows and
// texts as displayed, after sorting and path clean-up, while itemText, cellRect and
// firstSelectedRow count in the program's own rows, which a header click leaves alone. The width a
// text needs is measured in the list's own font instead of being written down in pixels.
TEST(SortOrderTest, NumbersByValueAndDigitsInTextsAsNumbers) {
  // In each pair the first text sorts first. 1.25 comes before 1.5 because whole numbers go by
  // value; taken as digit runs, 25 would follow 5. Letter case does not count in abc and ABD, and
  // a02 and a2, equal in value, still get a fixed order.
  const std::pair<const char*, const char*> before[] = {
      {"W1-9", "W1-10"}, {"2", "10"},      {"1.25", "1.5"}, {"-3", "2"},    {"abc", "ABD"},
      {"W1-2", "W2-1"},  {"a02", "a2"},    {"", "a"},       {"C:\\x9.txt", "C:\\x10.txt"},
  };
  for (auto [a, b] : before) {
    EXPECT_TRUE(platform::sortsBefore(a, b)) << a << " < " << b;
    // Asking the other way round as well catches a pair that is wrongly held to come first in both
    // directions.
    EXPECT_FALSE(platform::sortsBefore(b, a)) << b << " < " << a;
  }
  // Sorting needs a strict order, in which a text never comes before itself.
  EXPECT_FALSE(platform::sortsBefore("W1-5", "W1-5"));
}

TEST(ReadablePathTest, RunsOfSeparatorsBecomeOneBackslash) {
  EXPECT_EQ(platform::readablePath("C://Picture//Picture-1-2-3.bmp"), "C:\\Picture\\Picture-1-2-3.bmp");
  // Escaped in the source, this path really holds two backslashes in a row.
  EXPECT_EQ(platform::readablePath("C:\\\\Spectrum\\\\13-5-7.txt"), "C:\\Spectrum\\13-5-7.txt");
  EXPECT_EQ(platform::readablePath("data\\base.txt"), "data\\base.txt");
}

class ListsTest : public MainWindowTest {
 protected:
  // shownRow counts from the top of the list as displayed, which after a sort differs from the
  // program's row.
  static QString shown(platform::ListControl* list, int shownRow, int column) {
    return list->model()->index(shownRow, column).data().toString();
  }
  static void clickHeader(platform::ListControl* list, int column) {
    QHeaderView* header = list->horizontalHeader();
    // Aims at the middle of the section, since a press near its edge would start resizing the
    // column. The position is relative to the header's viewport, which is also what gets the
    // click.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
  }
};

TEST_F(ListsTest, ResultColumnsHoldARecordedIdAndADistanceWithSixDecimals) {
  // The list is still empty here, so these widths come from start-up and not from fitting to
  // contents.
  platform::ListControl* result = dlg->m_ListResult;
  const QFontMetrics metrics(result->font());
  EXPECT_GE(result->columnWidthPixels(0), metrics.horizontalAdvance("W10-10000"));
  EXPECT_GE(result->columnWidthPixels(2), metrics.horizontalAdvance("-12345.678901"));
  EXPECT_GE(result->columnWidthPixels(1), 60);
}

TEST_F(ListsTest, AResultShowsItsIdsAndValuesWholeInTheSmallestWindow) {
  dlg->window()->resize(100, 100);  // as small as the layout allows
  // Lets the resize reach the list before the result is shown in it.
  QApplication::processEvents();
  identification::Identification found;
  found.rows = {{"W10-10000", "Staphylococcus epidermidis", 13340.628193}, {"W1-17", "E. coli", 2.5}};
  found.decimals = 6;
  dlg->ShowIdentification(found, "probe", identification::EuclideanMethod().info());

  platform::ListControl* result = dlg->m_ListResult;
  const QFontMetrics metrics(result->font());
  EXPECT_GE(result->columnWidthPixels(0), metrics.horizontalAdvance("W10-10000"));
  EXPECT_GE(result->columnWidthPixels(2), metrics.horizontalAdvance("13340.628193"));
  // The name gives up its room first: the three columns fit the list's width.
  EXPECT_LE(result->columnWidthPixels(0) + result->columnWidthPixels(1) + result->columnWidthPixels(2),
            result->viewport()->width());
}

TEST_F(ListsTest, RecordColumnsWidenToTheirContentsAndAHeaderClickSorts) {
  platform::ListControl* records = dlg->m_ListRecords;
  const std::vector<std::vector<std::string>> rows = {{"W1-10", "7", "Staphylococcus epidermidis"},
                                                      {"W1-2", "12", "E. coli"},
                                                      {"W1-9", "3", "B. subtilis"}};
  std::vector<std::vector<std::string>> added = rows;
  records->appendRows(added);
  QApplication::processEvents();
  const QFontMetrics metrics(records->font());
  EXPECT_GE(records->columnWidthPixels(2), metrics.horizontalAdvance("Staphylococcus epidermidis"));
  EXPECT_EQ(records->columnWidthPixels(7), 70) << "an empty column keeps its width";
  EXPECT_LE(records->columnWidthPixels(9), platform::ListControl::kMaxFittedWidth);

  clickHeader(records, 0);
  EXPECT_EQ(shown(records, 0, 0), "W1-2");
  EXPECT_EQ(shown(records, 1, 0), "W1-9");
  EXPECT_EQ(shown(records, 2, 0), "W1-10");
  // By value the order is 3, 7, 12; compared as text, 12 would come first.
  clickHeader(records, 1);  // Project ID, as numbers
  EXPECT_EQ(shown(records, 0, 1), "3");
  EXPECT_EQ(shown(records, 2, 1), "12");
  clickHeader(records, 1);  // and the other way round
  EXPECT_EQ(shown(records, 0, 1), "12");
  // The program's rows keep the order they were listed in; a click reaches the row it is on.
  EXPECT_EQ(records->itemText(0, 0), "W1-10");
  // Sorted downwards by Project ID, the top row on screen is W1-2, which is the program's row 1.
  // The selection has to be reported as that row, not as 0.
  QTest::mouseClick(records->viewport(), Qt::LeftButton, {}, records->visualRect(records->model()->index(0, 2)).center());
  EXPECT_EQ(dlg->m_strSelectedID, "W1-2");
  EXPECT_EQ(records->firstSelectedRow(), 1);
  // cellRect takes the program's row 1 and must give the place where it is displayed, the top row.
  EXPECT_EQ(records->cellRect(1, 0), records->visualRect(records->model()->index(0, 0)));
}

TEST_F(ListsTest, TheCellTabShowsItsPathsReadableAndKeepsTheProgramsOwn) {
  platform::ListControl* cells = dlg->m_pageInformation.m_List;
  cells->insertItem(0, "0");
  cells->setItemText(0, 1, "-93.692308,-71.111111");
  cells->setItemText(0, 2, "C://Picture//Picture-13-5-12.bmp");
  cells->setItemText(0, 3, "C://Spectrum//13-5-12.txt");
  QApplication::processEvents();
  EXPECT_EQ(shown(cells, 0, 2), "C:\\Picture\\Picture-13-5-12.bmp");
  EXPECT_EQ(shown(cells, 0, 3), "C:\\Spectrum\\13-5-12.txt");
  // Only the display is cleaned up; code that reads the cell gets back the text it stored.
  EXPECT_EQ(cells->itemText(0, 3), "C://Spectrum//13-5-12.txt");
  const QFontMetrics metrics(cells->font());
  EXPECT_GE(cells->columnWidthPixels(2), metrics.horizontalAdvance("C:\\Picture\\Picture-13-5-12.bmp"));
  EXPECT_GE(cells->columnWidthPixels(1), metrics.horizontalAdvance("-93.692308,-71.111111"));
}

}  // namespace
