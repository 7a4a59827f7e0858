// The workstation from the keyboard: Tab reaches every control, the arrow keys walk the record
// and Cell lists and draw what they reach, and the menus have access keys and shortcuts.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "main_window_fixture.h"
#include "platform/widgets/paths.h"
#include "resources/resource.h"
#include "resources/templates.h"

namespace {

class KeyboardTest : public MainWindowTest {
 protected:
  // The controls Tab reaches from `start`, once round.
  std::set<QWidget*> tabRound(QWidget* start) {
    dlg->window()->activateWindow();
    start->setFocus(Qt::TabFocusReason);
    std::set<QWidget*> reached;
    for (int presses = 0; presses < 200; ++presses) {
      QWidget* focus = QApplication::focusWidget();
      if (!focus || !reached.insert(focus).second) break;
      QTest::keyClick(focus, Qt::Key_Tab);
    }
    return reached;
  }
};

TEST_F(KeyboardTest, TabReachesEveryControlThePlotIncluded) {
  // The lists hold rows, as after an identification: each list is one stop, not one per cell.
  for (platform::ListControl* list : {dlg->m_ListRecords, dlg->m_ListResult, dlg->m_pageInformation.m_List})
    for (int r = 0; r < 3; ++r) list->insertItem(r, "W1-" + std::to_string(r + 1));
  // Every control the template marks as a tab stop and shows; of the two method buttons, one
  // group, Tab reaches one and the arrow keys the other.
  std::set<QWidget*> expected;
  for (const platform::ControlTemplate& c : res::mainDialog().controls)
    if ((c.style & platform::kTabStop) && !(c.style & platform::kHidden) && c.id != res::kIdcSvm)
      expected.insert(dlg->item(c.id));
  ASSERT_TRUE(expected.count(dlg->item(res::kIdcGraph)));
  std::set<QWidget*> reached = tabRound(dlg->item(res::kIdcTab2));
  reached.erase(dlg->item(res::kIdcSvm));
  EXPECT_EQ(reached, expected);

  dlg->item(res::kIdcEuclidean)->setFocus();
  QTest::keyClick(dlg->item(res::kIdcEuclidean), Qt::Key_Down);
  EXPECT_EQ(QApplication::focusWidget(), dlg->item(res::kIdcSvm));

  // The Cell page's list, once its tab shows it.
  selectTab(res::kIdcTab2, 1);
  EXPECT_TRUE(tabRound(dlg->item(res::kIdcTab2)).count(dlg->m_pageInformation.m_List));
}

TEST_F(KeyboardTest, ArrowKeysWalkTheListsAndDrawWhatTheyReach) {
  platform::ListControl* records = dlg->m_ListRecords;
  const char* ids[] = {"W1-1", "W1-2", "W1-3"};
  for (int r = 0; r < 3; ++r) {
    records->insertItem(r, ids[r]);
    records->setItemText(r, 9, "400\t" + std::to_string(10 * (r + 1)) + "\r\n410\t5\r\n");
  }
  records->setFocus();
  records->setCurrentIndex(records->model()->index(0, 0));
  QTest::keyClick(records, Qt::Key_Down);
  EXPECT_EQ(dlg->m_strSelectedID, "W1-2");
  EXPECT_EQ(dlg->m_ctrlGraph.elementName().toStdString(), "W1-2");
  EXPECT_DOUBLE_EQ(dlg->m_ctrlGraph.points()[0].y(), 20);
  QTest::keyClick(records, Qt::Key_Down);
  EXPECT_EQ(dlg->m_strSelectedID, "W1-3");
  EXPECT_EQ(records->firstSelectedRow(), 2);

  // The Cell list: its rows' spectrum files.
  platform::ListControl* cells = dlg->m_pageInformation.m_List;
  std::vector<std::string> files;
  for (int r = 0; r < 2; ++r) {
    const std::string path = "C:\\keys\\" + std::to_string(r) + ".txt";
    std::filesystem::create_directories(std::filesystem::path(platform::toHostPath(path)).parent_path());
    // A spectrum of 20 points, its intensities 7 or 14.
    std::ofstream file(platform::toHostPath(path), std::ios::binary);
    for (int i = 0; i < 20; ++i) file << 500 + i << "\t" << 7 * (r + 1) << "\r\n";
    cells->insertItem(r, std::to_string(r));
    cells->setItemText(r, 3, path);
    files.push_back(path);
  }
  selectTab(res::kIdcTab2, 1);
  cells->setFocus();
  cells->setCurrentIndex(cells->model()->index(0, 0));
  QTest::keyClick(cells, Qt::Key_Down);
  EXPECT_EQ(dlg->m_ctrlGraph.elementName().toStdString(), files[1]);
  EXPECT_DOUBLE_EQ(dlg->m_ctrlGraph.points()[0].y(), 14);
  QTest::keyClick(cells, Qt::Key_Up);
  EXPECT_EQ(dlg->m_ctrlGraph.elementName().toStdString(), files[0]);
}

TEST_F(KeyboardTest, MenusHaveAccessKeysAndTheCommonCommandsShortcuts) {
  auto* bar = dlg->window()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  // Each menu and each item but the two rule items underlines one letter, none twice in a menu.
  const auto accessKey = [](const QAction* a) {
    const QString text = a->text();
    const int mark = text.indexOf('&');
    return mark < 0 || mark + 1 >= text.size() ? QChar() : text[mark + 1].toLower();
  };
  std::set<QChar> menuKeys;
  for (QAction* top : bar->actions()) {
    EXPECT_FALSE(accessKey(top).isNull()) << top->text().toStdString();
    EXPECT_TRUE(menuKeys.insert(accessKey(top)).second) << top->text().toStdString();
    std::set<QChar> itemKeys;
    for (QAction* item : top->menu()->actions()) {
      if (item->text().startsWith("---")) continue;
      EXPECT_FALSE(accessKey(item).isNull()) << item->text().toStdString();
      EXPECT_TRUE(itemKeys.insert(accessKey(item)).second) << item->text().toStdString();
    }
  }
  EXPECT_EQ(dlg->menuItemText(res::kIdFileSaveAs), "Save as...") << "the captions stay as they were";

  const std::map<int, const char*> shortcuts = {{res::kIdFileOpen, "Ctrl+O"}, {res::kIdFileSaveAs, "Ctrl+S"},
                                                {res::kIdFilePrint, "Ctrl+P"}, {res::kIdDbOpen, "Ctrl+D"},
                                                {res::kIdViewLog, "Ctrl+L"}, {res::kIdAppExit, "Ctrl+Q"},
                                                {res::kIdAnalysisRemoveCosmicRays, "Ctrl+R"}};
  for (QAction* a : bar->findChildren<QAction*>()) {
    if (!a->data().isValid()) continue;
    const auto it = shortcuts.find(a->data().toInt());
    EXPECT_EQ(a->shortcut(), QKeySequence(it == shortcuts.end() ? "" : it->second)) << a->text().toStdString();
  }

  // They work from wherever the focus is in the window.
  dlg->window()->activateWindow();
  dlg->item(res::kIdcX)->setFocus();
  std::vector<int> dispatched;
  dlg->setDispatchObserver([&](int id, platform::Event, bool handled) {
    if (handled) dispatched.push_back(id);
  });
  QTest::keySequence(dlg->window(), QKeySequence("Ctrl+D"));
  EXPECT_TRUE(dlg->m_dlgDBset.isVisible());
  dlg->m_dlgDBset.hide();
  dlg->window()->activateWindow();
  QTest::keySequence(dlg->window(), QKeySequence("Ctrl+I"));  // the identification's "Search"
  // A button's shortcut presses it visibly: the click comes once it is released again.
  EXPECT_TRUE(QTest::qWaitFor([&] { return dispatched.size() == 2; }, 2000));
  EXPECT_EQ(dispatched, (std::vector<int>{res::kIdDbOpen, res::kIdcIdentify}));
  QTest::keySequence(dlg->window(), QKeySequence("Ctrl+Q"));
  EXPECT_FALSE(dlg->isVisible()) << "File > Exit ends the window";
}

}  // namespace
