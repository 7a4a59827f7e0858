// The main window as a user meets it right after start-up: its state, its keys, its tabs and
// pages, and the routing of every command.

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <set>

#include "main_window_fixture.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/shade_button.h"
#include "resources/resource.h"

namespace {

// Acts on the window the fixture builds, by click, menu command, tab, key or move, and then reads
// its public fields, its controls or the calls the recording instruments kept. Routing is observed
// through the dispatch observer, which receives the control id, the event and whether a handler
// took it. The run state and the global C_Number show whether a command really ran. One test needs
// no window: it checks the data files after changing the current folder and the data root, and
// puts both back. The last tests query the accessibility interface of the controls and the menu
// bar.
TEST_F(MainWindowTest, StartsIdleWithItsStartValuesAndNothingElseShown) {
  EXPECT_EQ(dlg->caption(), "Tavro");
  EXPECT_EQ(dlg->m_nRunState, RUN_IDLE);
  EXPECT_EQ(dlg->itemText(res::kIdcX), "0");
  EXPECT_EQ(dlg->itemText(res::kIdcY), "0");
  EXPECT_EQ(dlg->itemText(res::kIdcZ), "0");
  EXPECT_EQ(dlg->itemText(res::kIdcRtdTime), "2");
  EXPECT_EQ(dlg->itemText(res::kIdcSingle), "1");
  EXPECT_EQ(dlg->itemText(res::kIdcNum), "1");
  EXPECT_EQ(dlg->m_Tab1->itemText(dlg->m_Tab1->curSel()), "Spectrum");
  EXPECT_EQ(dlg->m_Tab2->itemText(dlg->m_Tab2->curSel()), "Database");
  EXPECT_EQ(dlg->m_Tab1->itemCount(), 2);
  EXPECT_EQ(dlg->m_Tab2->itemText(1), "Cell");
  // The explicit list type turns each address into a platform::Dialog*; a bare braced list of
  // different dialog classes would give the loop no common type.
  for (platform::Dialog* d : std::initializer_list<platform::Dialog*>{
           &dlg->m_pagePicture, &dlg->m_pageInformation, &dlg->m_pageSpectrum, &dlg->m_dlgCoor,
           &dlg->m_dlgScell, &dlg->m_dlgCollNumber, &dlg->m_dlgTparameter})
    EXPECT_FALSE(d->isVisible()) << d->dialogTemplate().id;
  // Timers 1 to 5 are already set while the run state is idle, so it is the state, not the timers,
  // that says whether a run is under way.
  for (int timer = 1; timer <= 5; ++timer) EXPECT_EQ(dlg->timerInterval(timer), 50) << timer;
  EXPECT_FALSE(dlg->isItemVisible(res::kIdcRtd));
  EXPECT_FALSE(dlg->isItemVisible(res::kIdcRtdTime));
}

TEST_F(MainWindowTest, ControlsCarryTheirStartUpSettings) {
  int shaded = 0;
  // The ids are not one unbroken run: 1015 is left out and 1074 added, thirteen in all.
  for (int id : {1009, 1010, 1011, 1012, 1013, 1014, 1016, 1017, 1018, 1019, 1020, 1021, 1074}) {
    platform::ShadeButton* b = dlg->shadeButton(id);
    // Ends the test at an id without a shaded button, before the pointer is used.
    ASSERT_NE(b, nullptr) << id;
    EXPECT_EQ(b->shade().style, 7);
    EXPECT_EQ(b->shade().granularity, 8);
    EXPECT_EQ(b->shade().highlight, 20);
    EXPECT_EQ(b->shade().coloring, 5);
    EXPECT_EQ(b->shade().blend, platform::rgb(120, 240, 60));
    ++shaded;
  }
  EXPECT_EQ(shaded, 13);

  EXPECT_EQ(dlg->m_ctrlGraph.caption(), "Raman Spectrum");
  EXPECT_EQ(dlg->m_ctrlGraph.lineColor(), platform::rgb(255, 0, 0));
  EXPECT_EQ(dlg->m_ctrlGraph.plotAreaColor(), platform::rgb(125, 158, 192));
  EXPECT_EQ(dlg->m_ctrlGraph.pointColor(), platform::rgb(0, 0, 255));
  EXPECT_EQ(dlg->m_ctrlGraph.pointSymbolCode(), 4);
  EXPECT_EQ(dlg->m_ctrlGraph.width(), 2);
  EXPECT_TRUE(dlg->m_ctrlGraph.identify());
  EXPECT_FALSE(dlg->m_ctrlGraph.solidPoint());
  EXPECT_EQ(dlg->m_ctrlGraph.pointCount(), 0);

  // The column counts are asserted, not just expected, so that no caption or width is asked of a
  // column that does not exist.
  ASSERT_EQ(dlg->m_ListRecords->columnCount(), 26);
  EXPECT_EQ(dlg->m_ListRecords->columnCaption(9), "Raman");
  EXPECT_EQ(dlg->m_ListRecords->columnWidthPixels(0), 30);
  EXPECT_EQ(dlg->m_ListRecords->columnWidthPixels(7), 70);
  EXPECT_EQ(dlg->m_ListRecords->columnCaption(24), "Acquisition time");
  ASSERT_EQ(dlg->m_ListResult->columnCount(), 3);
  EXPECT_EQ(dlg->m_ListResult->columnCaption(2), "Value");
  ASSERT_EQ(dlg->m_pageInformation.m_List->columnCount(), 4);
  EXPECT_EQ(dlg->m_pageInformation.m_List->columnWidthPixels(1), 100);
}

TEST_F(MainWindowTest, EnterAndEscNeitherCloseTheWindowNorPressAButton) {
  // The button is the telling case, since Enter on a focused button could press it. The text box
  // and the window itself cover focus elsewhere.
  QWidget* position = dlg->item(res::kIdcPosition);
  QWidget* xBox = dlg->item(res::kIdcX);
  for (QWidget* focus : {position, xBox, static_cast<QWidget*>(dlg->window())}) {
    focus->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) QTest::keyClick(focus, key);
  }
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->m_nRunState, RUN_IDLE) << "Enter on the focused Position button pressed it";
  // A second sign that Position did not run: the command turns a collection number of 0 into 1.
  EXPECT_EQ(C_Number, 0);
}

TEST_F(MainWindowTest, TheCloseBoxEndsTheWindow) {
  dlg->window()->close();
  EXPECT_FALSE(dlg->isVisible());
}

TEST_F(MainWindowTest, TabsShowAndHideTheirPagesOverTheControlsTheyCover) {
  selectTab(res::kIdcTab1, 1);
  EXPECT_TRUE(dlg->m_pagePicture.isVisible());
  // Place and size both have to agree, so the page covers exactly the plot.
  EXPECT_EQ(dlg->m_pagePicture.window()->geometry(), dlg->item(res::kIdcGraph)->geometry());
  selectTab(res::kIdcTab1, 0);
  EXPECT_FALSE(dlg->m_pagePicture.isVisible());
  EXPECT_FALSE(dlg->m_pageSpectrum.isVisible()) << "the spectrum page is not touched";

  selectTab(res::kIdcTab2, 1);
  EXPECT_TRUE(dlg->m_pageInformation.isVisible());
  EXPECT_EQ(dlg->m_pageInformation.window()->geometry(), dlg->item(res::kIdcListRecords)->geometry());
  selectTab(res::kIdcTab2, 0);
  EXPECT_FALSE(dlg->m_pageInformation.isVisible());
}

TEST_F(MainWindowTest, PagesFollowTheWindowWhenItMoves) {
  selectTab(res::kIdcTab1, 1);
  selectTab(res::kIdcTab2, 1);
  dlg->moveTo(210, 140);
  // The pages are moved in answer to the window's move, so pending events have to run before their
  // places are read.
  QApplication::processEvents();
  EXPECT_EQ(dlg->windowRect().left, 210);
  // itemRect is relative to the controls' parent, while windowRect is on the screen. The parent's
  // origin on the screen links the two: with the origin at x 210 and a control at 10, the page has
  // to stand at 220.
  const QPoint client = dlg->item(res::kIdcGraph)->parentWidget()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(dlg->m_pageInformation.windowRect().left, client.x() + dlg->itemRect(res::kIdcListRecords).left);
  EXPECT_EQ(dlg->m_pageInformation.windowRect().top, client.y() + dlg->itemRect(res::kIdcListRecords).top);
  EXPECT_EQ(dlg->m_pagePicture.windowRect().left, client.x() + dlg->itemRect(res::kIdcGraph).left);
  EXPECT_EQ(dlg->m_pagePicture.windowRect().top, client.y() + dlg->itemRect(res::kIdcGraph).top);

  // With "Spectrum" and "Database" selected a move leaves the hidden pages hidden.
  selectTab(res::kIdcTab1, 0);
  selectTab(res::kIdcTab2, 0);
  dlg->moveTo(60, 60);
  QApplication::processEvents();
  EXPECT_FALSE(dlg->m_pagePicture.isVisible());
  EXPECT_FALSE(dlg->m_pageInformation.isVisible());
}

TEST_F(MainWindowTest, EveryEntryOfTheCommandTableReachesItsHandlerThroughItsControl) {
  std::set<std::pair<int, int>> reached;
  // Collects only events that a handler took, as pairs of control id and event, so that one
  // control may appear with several events.
  dlg->setDispatchObserver([&](int id, platform::Event e, bool handled) {
    if (handled) reached.insert({id, static_cast<int>(e)});
  });
  // Leave the commands that block or open modal windows to their own tests: run every entry
  // from its real control with the prompts scripted (cancel every file dialog).
  for (auto* e = CCelvaneDlg::CommandTableBegin(); e != CCelvaneDlg::CommandTableEnd(); ++e) {
    switch (e->event) {
      case platform::Event::Clicked: click(e->id); break;
      case platform::Event::Command: command(e->id); break;
      // Both tab controls have two tabs, so 1 - curSel is always the other one and the selection
      // really changes.
      case platform::Event::SelChange: selectTab(e->id, 1 - dlg->tab(e->id)->curSel()); break;
      case platform::Event::Click: {
        platform::ListControl* list = dlg->list(e->id);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        break;
      }
      case platform::Event::KeyDown: QTest::keyClick(dlg->list(e->id), Qt::Key_Down); break;
      case platform::Event::RowChanged: {
        platform::ListControl* list = dlg->list(e->id);
        // Down needs a row to move to: two rows are added at the end, the first row is made
        // current, and the key then goes one further.
        for (const char* id : {"W1-1", "W1-2"}) list->insertItem(list->itemCount(), id);
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_Down);
        break;
      }
    }
    dlg->m_nRunState = RUN_IDLE;  // keep the timers from running a step meanwhile
    EXPECT_TRUE(reached.count({e->id, static_cast<int>(e->event)})) << e->name;
  }
}

TEST_F(MainWindowTest, CommandsWithoutAnEntryDoNothing) {
  std::vector<int> handled;
  dlg->setDispatchObserver([&](int id, platform::Event, bool h) {
    if (h) handled.push_back(id);
  });
  // command() itself fails if the menu lacks the item, so these three are shown to exist and yet
  // reach no handler.
  for (int id : {res::kIdFileClose, res::kIdFileRule1, res::kIdFileRule2}) command(id);
  EXPECT_TRUE(handled.empty());
  EXPECT_EQ(dlg->menuItemText(res::kIdFileRule1), "------------------");
}

TEST_F(MainWindowTest, RunCommandsSetTheRunStateWithoutLookingAtIt) {
  command(res::kIdCellPosition);
  EXPECT_EQ(dlg->m_nRunState, RUN_POSITION);
  EXPECT_EQ(C_Number, 1) << "a collection number of 0 becomes 1";
  EXPECT_EQ(dlg->m_nPosField, 0);

  // Values other than 0, so that the resets checked below can be seen.
  dlg->m_nAcqField = 3;
  dlg->m_nAcqIndex = 4;
  // The state is still RUN_POSITION from the command before; the tour starts all the same and
  // replaces it.
  command(res::kIdCellMove);
  EXPECT_EQ(dlg->m_nRunState, RUN_TOUR);
  EXPECT_EQ(dlg->m_nAcqField, 0);
  EXPECT_EQ(dlg->m_nAcqIndex, 0);

  // A leftover row and a count of 5 stand for an earlier run, which starting the spectra has to
  // clear away.
  dlg->m_pageInformation.m_List->insertItem(0, "0");
  dlg->m_nSpectrumCount = 5;
  click(res::kIdcSpectrum);
  EXPECT_EQ(dlg->m_nRunState, RUN_SPECTRA);
  EXPECT_EQ(dlg->m_nSpectrumCount, 0);
  EXPECT_EQ(dlg->m_pageInformation.m_List->itemCount(), 0);
  EXPECT_EQ(dlg->m_Tab1->curSel(), 0) << "the plot is where the spectra come";
  EXPECT_FALSE(dlg->m_pagePicture.isVisible());

  // Stop changes the run state alone. The positions found and the index reached stay, whereas
  // starting a tour sets the index back to 0.
  dlg->m_dPosX[0][0] = 12.5;
  dlg->m_nAcqIndex = 2;
  command(res::kIdCellStop);
  EXPECT_EQ(dlg->m_nRunState, RUN_IDLE);
  EXPECT_EQ(dlg->m_dPosX[0][0], 12.5);
  EXPECT_EQ(dlg->m_nAcqIndex, 2);

  // Only a collection number of 0 is replaced; one already set, such as 4, is kept.
  C_Number = 4;
  click(res::kIdcPosition);
  EXPECT_EQ(C_Number, 4);
}

TEST_F(MainWindowTest, PrintRequestsAndConfigurationReachTheInstrument) {
  // The order matters: call n must carry mode n, which makes preview 0, page 1, setup 2 and print
  // 3.
  command(res::kIdFilePrintPreview);
  command(res::kIdFilePage);
  command(res::kIdFilePrintSetup);
  command(res::kIdFilePrint);
  auto prints = instrument->callsTo("Print");
  ASSERT_EQ(prints.size(), 4u);
  for (int mode = 0; mode < 4; ++mode) EXPECT_EQ(prints[mode].text().toStdString(), "Print(" + std::to_string(mode) + ")");

  instrument->calls.clear();
  // Neither 0 nor -1 ends the asking. Seven answers are scripted for six calls, so it is the limit
  // that stops it and not a lack of answers; the last 0 is then passed on as the id.
  instrument->script("GetAcqID", {0, -1, 0, 0, 0, 0, 0});
  command(res::kIdParaSystem);
  EXPECT_EQ(instrument->calls.front().text(), "loadConfig(, 2)");
  EXPECT_EQ(instrument->count("GetAcqID"), 6) << "at most six calls";
  EXPECT_EQ(instrument->calls.back().text(), "PutDataInfo(0, Acq, Filter, 0.3)");

  // Starts the second round with no calls or answers of the first, which would upset the count and
  // the ids.
  instrument->calls.clear();
  instrument->answers.clear();
  // The second answer, 9, is a usable id, so the asking stops after two calls and the filter
  // setting goes to 9.
  instrument->script("GetAcqID", {0, 9});
  command(res::kIdParaSystem);
  EXPECT_EQ(instrument->count("GetAcqID"), 2);
  EXPECT_EQ(instrument->calls.back().text(), "PutDataInfo(9, Acq, Filter, 0.3)");
  // The fixture puts separate recorders behind the two instrument controls, which is why a call to
  // the wrong one would show here.
  EXPECT_EQ(spectrometer->calls.size(), 0u) << "these requests go to the stage instrument only";
}

TEST_F(MainWindowTest, TheAboutItemOpensTheAboutBoxAndClosingItReturns) {
  std::string caption, button;
  bool sawVersion = false;
  // The About box is modal, so OnSysCommand does not return until it is closed. The callback is
  // therefore queued beforehand and runs inside the box's own event loop, where it reads the texts
  // and presses the button; without that press the test would wait forever.
  QTimer::singleShot(0, [&] {
    QWidget* about = QApplication::activeModalWidget();
    ASSERT_NE(about, nullptr);
    caption = about->windowTitle().toStdString();
    // One matching label is enough, so the results are combined with or.
    for (QLabel* l : about->findChildren<QLabel*>()) sawVersion |= l->text() == "Celvane 1.0 版";
    auto* ok = about->findChild<QPushButton*>();
    button = ok->text().toStdString();
    ok->click();
  });
  dlg->OnSysCommand(res::kIdmAboutBox, 0);
  EXPECT_EQ(caption, "关于 Celvane");
  EXPECT_TRUE(sawVersion);
  EXPECT_EQ(button, "确定");
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->m_nRunState, RUN_IDLE);
}

}  // namespace

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "app/startup_checks.h"
#include "platform/widgets/paths.h"

namespace {

// CheckWorkstationFiles gives an empty text when all is well and otherwise names a problem. The
// test builds a data folder step by step in a scratch folder, so that each call has a known fault
// to report.
TEST(StartupChecksTest, NamesAMissingDataFileAndAnUnwritableDataRoot) {
  // Run from the project folder, the data folder is complete.
  EXPECT_EQ(CheckWorkstationFiles(), "");

  namespace fs = std::filesystem;
  // Kept for two uses: the bitmaps are copied from here, and the process has to return here at the
  // end.
  fs::path saved = fs::current_path();
  // The process id keeps test runs going on at the same time out of each other's folder.
  fs::path scratch = fs::temp_directory_path() / ("celvane-startup-" + std::to_string(::getpid()));
  fs::create_directories(scratch / "data" / "rm_signal");
  // The check finds the data folder relative to the current folder, so moving there makes it look
  // at the scratch copy.
  fs::current_path(scratch);
  EXPECT_NE(CheckWorkstationFiles().find("data\\base.txt"), std::string::npos);
  std::ofstream(scratch / "data" / "base.txt") << "1\t2";
  for (const char* f : {"bk1.bmp", "cell.bmp"}) fs::copy_file(saved / "data" / f, scratch / "data" / f);
  // Writes files 1 to 59 and leaves out 60, so the message must name exactly that one and the
  // check must go right to the end of the series.
  for (int n = 1; n <= 59; ++n) std::ofstream(scratch / "data" / "rm_signal" / (std::to_string(n) + ".txt")) << "1\t2";
  EXPECT_NE(CheckWorkstationFiles().find("data\\rm_signal\\60.txt"), std::string::npos);
  // With the data folder complete, the data root set next is the one fault left to report.
  std::ofstream(scratch / "data" / "rm_signal" / "60.txt") << "1\t2";

  std::string root = platform::dataRoot();
  // On Linux, /proc takes no new folders, even from root, so this root fails whoever runs the
  // test.
  platform::setDataRoot("/proc/celvane-cannot-write-here");
  std::string problem = CheckWorkstationFiles();
  // The data root and the current folder belong to the whole process, so both are put back before
  // the result is examined; later tests rely on them. The scratch folder is removed only after
  // leaving it.
  platform::setDataRoot(root);
  fs::current_path(saved);
  fs::remove_all(scratch);
  EXPECT_NE(problem.find("cannot be written"), std::string::npos) << problem;
}

}  // namespace

#include <QAccessible>
#include <QMenuBar>

#include "resources/templates.h"

namespace {

TEST_F(MainWindowTest, EveryControlAndMenuItemIsNamedForAssistiveTechnology) {
  for (const platform::ControlTemplate& c : res::mainDialog().controls) {
    // Controls with a negative id are passed over, as such an id need not belong to one control
    // alone.
    if (c.id < 0) continue;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(dlg->item(c.id));
    ASSERT_NE(a, nullptr) << c.id;
    EXPECT_FALSE(a->text(QAccessible::Name).isEmpty()) << "control " << c.id << " has no name";
    EXPECT_NE(a->role(), QAccessible::NoRole) << c.id;
  }
  // Uses the interface without a null check; the loop above has already asserted one for each
  // control of the template that has an id.
  auto role = [&](int id) { return QAccessible::queryAccessibleInterface(dlg->item(id))->role(); };
  EXPECT_EQ(role(res::kIdcPosition), QAccessible::Button);
  EXPECT_EQ(role(res::kIdcEuclidean), QAccessible::RadioButton);
  EXPECT_EQ(role(res::kIdcX), QAccessible::EditableText);
  EXPECT_EQ(role(res::kIdcTab1), QAccessible::PageTabList);
  EXPECT_EQ(role(res::kIdcListRecords), QAccessible::Table);

  auto* bar = dlg->window()->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(bar);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->role(), QAccessible::MenuBar);
  // Asserted because the children 2 and 5 are read next.
  ASSERT_EQ(menu->childCount(), 6);
  // The name is spoken, so it comes without the & that marks the access key in the menu's caption.
  EXPECT_EQ(menu->child(2)->text(QAccessible::Name), "DB");
  EXPECT_EQ(menu->child(5)->text(QAccessible::Name), "View");
}

}  // namespace

namespace {

TEST_F(MainWindowTest, EveryControlOfEveryDialogIsNamed) {
  // The test opens none of these dialogs; their controls have to be named even before they are
  // first shown.
  for (platform::Dialog* d : std::initializer_list<platform::Dialog*>{
           &dlg->m_dlgDBset, &dlg->m_dlgInsert, &dlg->m_dlgSearch, &dlg->m_dlgCoor, &dlg->m_dlgScell,
           &dlg->m_dlgCollNumber, &dlg->m_dlgTparameter, &dlg->m_pageInformation, &dlg->m_pagePicture}) {
    for (const platform::ControlTemplate& c : d->dialogTemplate().controls) {
      // A template entry for which the dialog holds no control is skipped, as there is nothing to
      // query.
      if (c.id < 0 || !d->item(c.id)) continue;
      QAccessibleInterface* a = QAccessible::queryAccessibleInterface(d->item(c.id));
      ASSERT_NE(a, nullptr);
      EXPECT_FALSE(a->text(QAccessible::Name).isEmpty())
          << "dialog " << d->dialogTemplate().id << " control " << c.id << " has no name";
    }
  }
}

}  // namespace
