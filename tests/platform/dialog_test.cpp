/*
 * Builds small dialogs from templates held in memory, drives them with direct calls and simulated
 * Qt events, and reads the outcome back through the dialog, its controls and the Qt widgets
 * beneath. Most cases share a fixture that creates and shows a fresh dialog, whose bound handlers
 * record presses, clicks and tab changes for the test to compare. Pending events are processed
 * before cell rectangles are asked for, because mouse positions are computed from them. The tests
 * of message labels build dialogs of their own from other templates.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <set>

#include "platform/widgets/dialog.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/tab_control.h"

namespace {

using platform::ControlKind;
using platform::Event;

// A control's row gives its id, kind and text, then left, top, width and height in dialog units,
// then style flags and an accessible name where there are any. The static local is built on the
// first call and lives until the program ends, so the returned reference stays valid for each
// dialog made from it.
const platform::DialogTemplate& sampleTemplate() {
  using namespace platform;
  static const DialogTemplate t{
      500, "Sample", 200, 150, "MS Shell Dlg", 8, kCaption | kSysMenu,
      {
          {-1, ControlKind::Label, "Name:", 5, 5, 30, 10},
          {10, ControlKind::Edit, "", 40, 5, 80, 12, kTabStop},
          {11, ControlKind::Edit, "", 40, 20, 80, 12, kHidden},
          {12, ControlKind::List, "", 5, 40, 150, 60, kFullRow, "Rows"},
          {13, ControlKind::Tab, "", 5, 105, 150, 14},
          {kIdOk, ControlKind::PushButton, "OK", 20, 125, 50, 14, kDefault},
          {kIdCancel, ControlKind::PushButton, "CANCEL", 80, 125, 50, 14},
      }};
  return t;
}

// The button handlers count the press and then go on to OnOK or OnCancel. The tests expect the
// dialog to be hidden afterwards, so a handler that merely counted would break them.
class SampleDialog : public platform::Dialog {
 public:
  SampleDialog() : Dialog(sampleTemplate()) {
    bind(platform::kIdOk, Event::Clicked, [this] { ++okPresses; OnOK(); });
    bind(platform::kIdCancel, Event::Clicked, [this] { ++cancelPresses; OnCancel(); });
    // The notification is stored by value while the handler runs, so the row and column of an
    // earlier click can still be compared after a later one.
    bind(12, Event::Click, [this] { clicks.push_back(notification()); });
    bind(13, Event::SelChange, [this] { ++tabChanges; });
  }
  void OnTimer(int id) override { ticks.push_back(id); }

  int okPresses = 0, cancelPresses = 0, tabChanges = 0;
  std::vector<platform::Notification> clicks;
  std::vector<int> ticks;
};

class DialogTest : public ::testing::Test {
 protected:
  // Create comes before show, and the pending events are run so that a test starts with a window
  // that is really on screen. Qt reports a child widget as visible only while its window is shown.
  void SetUp() override {
    dlg.Create();
    dlg.show();
    QApplication::processEvents();
  }
  SampleDialog dlg;
};

TEST_F(DialogTest, ControlsTakeTheirTemplateRectanglesInDialogUnits) {
  platform::Rect r = dlg.itemRect(10);
  EXPECT_EQ(r.left, dlg.dluToPixelsX(40));
  EXPECT_EQ(r.top, dlg.dluToPixelsY(5));
  EXPECT_EQ(r.width(), dlg.dluToPixelsX(80));
  EXPECT_EQ(r.height(), dlg.dluToPixelsY(12));
  // Four horizontal and eight vertical units make one base unit; MS Shell Dlg 8 pt has base
  // units of 6 x 13 pixels on a 96-dpi screen (the offscreen platform's), whatever font stands in.
  EXPECT_EQ(dlg.dluToPixelsX(4), 6);
  EXPECT_EQ(dlg.dluToPixelsY(8), 13);
  // One unit is 1 * 6 / 4 = 1.5 pixels and has to come out as 2; cutting off the fraction would
  // give 1.
  EXPECT_EQ(dlg.dluToPixelsX(1), 2) << "rounded to the nearest pixel";
  EXPECT_EQ(dlg.window()->width(), dlg.dluToPixelsX(200));
}

TEST_F(DialogTest, HiddenControlsStayHiddenAndOthersShow) {
  EXPECT_TRUE(dlg.isItemVisible(10));
  EXPECT_FALSE(dlg.isItemVisible(11));
  EXPECT_FALSE(dlg.item(11)->isVisible());
}

TEST_F(DialogTest, WholeNumbersAreReadAsDialogsReadThem) {
  // Leading blanks and a minus sign are accepted, and reading stops at the first character that is
  // not a digit, so "12abc" gives 12. Text without a leading number, a plus sign and a value too
  // large for an int all fail with 0, while the smallest int still passes.
  const struct {
    const char* text;
    int value;
    bool ok;
  } cases[] = {
      {"42", 42, true},   {"  -7", -7, true}, {"12abc", 12, true}, {"", 0, false},
      {"abc", 0, false},  {"-", 0, false},    {"+5", 0, false},    {"99999999999", 0, false},
      {"-2147483648", -2147483648, true},
  };
  for (const auto& c : cases) {
    dlg.setItemText(10, c.text);
    // Starts as the opposite of the expected flag, so a call that leaves it untouched fails the
    // check below.
    bool ok = !c.ok;
    EXPECT_EQ(dlg.itemInt(10, &ok), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
}

TEST_F(DialogTest, EnterPressesTheDefaultButtonAndEscTheCancelButton) {
  dlg.item(10)->setFocus();
  // The key goes to the edit control, not to the button, so the press has to travel from the
  // focused field to the dialog's default button.
  QTest::keyClick(dlg.item(10), Qt::Key_Return);
  EXPECT_EQ(dlg.okPresses, 1);
  EXPECT_FALSE(dlg.isVisible()) << "OK hides a modeless dialog";

  // Enter has hidden the dialog, so it must be shown again before Esc can be seen to hide it.
  dlg.show();
  QTest::keyClick(dlg.item(10), Qt::Key_Escape);
  EXPECT_EQ(dlg.cancelPresses, 1);
  // Still the one press from before: Esc must not reach the OK handler as well.
  EXPECT_EQ(dlg.okPresses, 1);
  EXPECT_FALSE(dlg.isVisible());
}

TEST_F(DialogTest, TheCloseBoxIsCancel) {
  dlg.window()->close();
  EXPECT_EQ(dlg.cancelPresses, 1);
  EXPECT_FALSE(dlg.isVisible());
}

TEST_F(DialogTest, ClicksInAListReportRowAndColumnAndMinusOneBelowTheRows) {
  platform::ListControl* list = dlg.list(12);
  list->insertColumn(0, "A", 40);
  list->insertColumn(1, "B", 40);
  list->insertItem(0, "r0");
  list->setItemText(0, 1, "r0b");
  QApplication::processEvents();
  // visualRect answers in viewport coordinates, the same ones mouseClick takes, so the centre can
  // be used without conversion.
  QRect cell = list->visualRect(list->model()->index(0, 1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(list->firstSelectedRow(), 0);
  // Three pixels above the bottom edge lies in the empty space under the single row. With enough
  // rows to fill the list this point would hit one of them.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, list->viewport()->height() - 3));
  // Stops the test here if a click was lost, since the lines below index both entries.
  ASSERT_EQ(dlg.clicks.size(), 2u);
  EXPECT_EQ(dlg.clicks[0].row, 0);
  EXPECT_EQ(dlg.clicks[0].column, 1);
  EXPECT_EQ(dlg.clicks[1].row, -1);
}

TEST_F(DialogTest, RowsAppendedTogetherAreCutOrPaddedToTheColumnsAndShown) {
  platform::ListControl* list = dlg.list(12);
  list->insertColumn(0, "A", 40);
  list->insertColumn(1, "B", 40);
  list->insertItem(0, "first");
  std::vector<std::vector<std::string>> rows = {{"a1", "b1"}, {"a2"}, {"a3", "b3", "beyond the columns"}};
  // The result is the index of the first row added: "first" holds row 0, so the new rows start at
  // 1.
  EXPECT_EQ(list->appendRows(rows), 1);
  // The call empties the caller's vector, which is why the last check of this test can pass it
  // again as an empty batch and get the row count, 4, as the next free index.
  EXPECT_TRUE(rows.empty());
  ASSERT_EQ(list->itemCount(), 4);
  const char* expected[4][2] = {{"first", ""}, {"a1", "b1"}, {"a2", ""}, {"a3", "b3"}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(list->itemText(r, c), expected[r][c]) << r << ", " << c;
  // There are two columns, so the third string of the last row was dropped and reading column 2
  // gives an empty text.
  EXPECT_EQ(list->itemText(3, 2), "");
  EXPECT_EQ(list->model()->rowCount(), 4) << "the view sees the rows";
  EXPECT_EQ(list->model()->data(list->model()->index(3, 1), Qt::DisplayRole).toString(), "b3");
  EXPECT_EQ(list->appendRows(rows), 4) << "nothing to append";
}

TEST_F(DialogTest, AListCellShowsItsWholeTextAsTooltipAndADividerDoubleClickFitsTheColumn) {
  platform::ListControl* list = dlg.list(12);
  list->insertColumn(0, "ID", 30);
  list->insertColumn(1, "Name", 40);
  list->insertItem(0, "W1-2");
  list->insertItem(1, "W1-123456");
  list->setItemText(1, 1, "E. coli\r\nK-12");
  QApplication::processEvents();

  // The line break in the second case is two characters, and each becomes a blank, hence two
  // blanks before "K-12". The third case shows that a short text gets its tooltip too.
  struct Case {
    int row, column;
    QString tooltip;
  } cases[] = {{1, 0, "W1-123456"}, {1, 1, "E. coli  K-12"}, {0, 0, "W1-2"}};
  for (const Case& c : cases) {
    QToolTip::hideText();
    QPoint at = list->visualRect(list->model()->index(c.row, c.column)).center();
    // The event is sent straight to the viewport, as Qt would do after the mouse had rested there,
    // so the test needs no hover delay. It carries the point in both viewport and screen
    // coordinates.
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), c.tooltip) << c.row << ", " << c.column;
  }
  QToolTip::hideText();

  // The divider at the right end of the ID column, as the mouse finds it on the header.
  QHeaderView* header = list->horizontalHeader();
  // The last pixel that belongs to the column: one 30 pixels wide that starts at 0 gives x = 29.
  const QPoint divider(header->sectionViewportPosition(0) + header->sectionSize(0) - 1, header->height() / 2);
  QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, divider);
  const int needed = list->fontMetrics().horizontalAdvance("W1-123456");
  EXPECT_GE(list->columnWidthPixels(0), needed) << "the longest ID does not fit its column";
  // Leaves room for cell margins of less than four average characters, so a column that merely
  // became very wide does not pass as fitted.
  EXPECT_LT(list->columnWidthPixels(0), needed + 4 * list->fontMetrics().averageCharWidth());
  EXPECT_EQ(list->columnWidthPixels(1), 40) << "the other column keeps its width";
}

// A message longer than its label: the lines that fit whole, no half line at the bottom edge, and
// the whole text as tooltip; a message that fits shows as it is, without tooltip.
TEST(LabelTest, ALongMessageShowsTheLinesThatFitWholeAndItsWholeTextAsTooltip) {
  using namespace platform;
  // The main window's status line: 203 x 14 units in SimSun 9 pt.
  static const DialogTemplate t{501, "Status", 210, 20, "宋体", 9, kCaption,
                                {{20, ControlKind::Label, "", 4, 2, 203, 14, 0, "Status"}}};
  Dialog dlg(t);
  dlg.Create();
  dlg.show();
  QWidget* label = dlg.item(20);
  const int lineSpacing = label->fontMetrics().lineSpacing();
  // A label two lines high would have room for a whole second line, and the check that nothing is
  // drawn below the first would no longer hold.
  ASSERT_LT(label->height(), 2 * lineSpacing) << "the case needs a label of one line";

  // Renders the label and collects each y that has at least one pixel in the darker half of the
  // lightness range, which finds the text as long as it is dark on a light ground.
  auto darkRows = [&] {
    const QImage picture = label->grab().toImage();
    std::set<int> rows;
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        if (QColor(picture.pixel(x, y)).lightness() < 128) rows.insert(y);
    return rows;
  };
  auto tooltip = [&] {
    // A tooltip goes away a moment after it is told to.
    QToolTip::hideText();
    // qWait keeps the event loop running so the old tooltip can really go. Otherwise the check
    // after the short message might read the long message's tooltip.
    QTest::qWait(500);
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(label, &help);
    return QToolTip::text();
  };

  const std::string message = "Prompt: the instrument did not answer: no spectrum came, the real-time acquisition is stopped";
  dlg.setItemText(20, message);
  EXPECT_EQ(dlg.itemText(20), message);
  const std::set<int> rows = darkRows();
  ASSERT_FALSE(rows.empty()) << "nothing drawn";
  // The set is sorted, so rbegin is the lowest row with ink. With a line spacing of 12, for
  // example, it may be 11 at most.
  EXPECT_LT(*rows.rbegin(), lineSpacing) << "a second, cut line is drawn below the first";
  EXPECT_EQ(tooltip().toStdString(), message);

  dlg.setItemText(20, "Position finish");
  EXPECT_FALSE(darkRows().empty());
  EXPECT_TRUE(tooltip().isEmpty());
  QToolTip::hideText();
}

TEST_F(DialogTest, OnlyUserTabChangesAreReported) {
  platform::TabControl* tabs = dlg.tab(13);
  tabs->insertItem(0, "One");
  tabs->insertItem(1, "Two");
  tabs->setCurSel(1);
  // Neither inserting tabs nor setCurSel from the program may raise SelChange; the change made
  // through selectByUser below is the one that counts.
  EXPECT_EQ(dlg.tabChanges, 0);
  EXPECT_EQ(tabs->curSel(), 1);
  tabs->selectByUser(0);
  EXPECT_EQ(dlg.tabChanges, 1);
}

TEST_F(DialogTest, TimersTickByNumber) {
  dlg.setTimer(3, 5);
  dlg.setTimer(7, 5);
  EXPECT_EQ(dlg.timerInterval(3), 5);
  // Timers fire from the event loop, which qWait runs. Forty milliseconds leave room for several 5
  // ms ticks, but one of each number is enough, so a slow machine does not fail the test.
  QTest::qWait(40);
  dlg.killTimer(7);
  // An interval of 0 stands for a timer that is not running.
  EXPECT_EQ(dlg.timerInterval(7), 0);
  EXPECT_NE(std::count(dlg.ticks.begin(), dlg.ticks.end(), 3), 0);
  EXPECT_NE(std::count(dlg.ticks.begin(), dlg.ticks.end(), 7), 0);
}

TEST_F(DialogTest, ControlsAreNamedForAssistiveTechnology) {
  // The edit has no name in the template, so it takes the text of the label listed just before it.
  EXPECT_EQ(dlg.item(10)->accessibleName(), "Name:") << "named by the label before it";
  EXPECT_EQ(dlg.item(12)->accessibleName(), "Rows");
  QAccessibleInterface* ok = QAccessible::queryAccessibleInterface(dlg.item(platform::kIdOk));
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->role(), QAccessible::PushButton);
  EXPECT_EQ(ok->text(QAccessible::Name), "OK");
}

}  // namespace

namespace {

TEST(DialogNamesTest, AMessageLabelIsReadByItsTextOrByItsNameWhenEmpty) {
  using namespace platform;
  static const DialogTemplate t{501, "Names", 100, 40, "MS Shell Dlg", 8, kCaption,
                                {{20, ControlKind::Label, "", 5, 5, 80, 10, 0, "Status"}}};
  Dialog d(t);
  d.Create();
  EXPECT_EQ(d.item(20)->accessibleName(), "Status");
  d.setItemText(20, "Position finish");
  EXPECT_EQ(d.item(20)->accessibleName(), "Position finish");
  // Clearing the text has to bring the template's name back, so the name must survive while a
  // message replaces it.
  d.setItemText(20, "");
  EXPECT_EQ(d.item(20)->accessibleName(), "Status");
}

}  // namespace
