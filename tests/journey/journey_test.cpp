// The typical use of the workstation in a real window, driven only by synthetic input at the
// controls' positions, with a screenshot after each step.

#include <QGuiApplication>
#include <QChartView>
#include <QProgressBar>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "../app/main_window_fixture.h"
#include "input_driver.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/paths.h"
#include "platform/widgets/tab_control.h"
#include "resources/database_dialogs.h"
#include "resources/resource.h"
#include "tests/support/test_database.h"

namespace {

class JourneyTest : public MainWindowTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X test display (CELVANE_TEST_DISPLAY)";
    MainWindowTest::SetUp();
    if (!input.available()) GTEST_SKIP() << "the X display has no XTest extension";
    std::string unavailable, failure;
    db = testsupport::TestDatabase::create(testsupport::Backend::kSqlite, {}, &unavailable, &failure);
    ASSERT_TRUE(db) << unavailable << failure;
    // As the program places its window at start: fitted to the screen, with the frame a window
    // manager gives it once it has framed it; then at the top-left corner, frame and all.
    if (const char* manager = std::getenv("CELVANE_TEST_WINDOW_MANAGER"); manager && *manager)
      (void)QTest::qWaitFor([&] { return dlg->window()->frameGeometry() != dlg->window()->geometry(); }, 3000);
    dlg->placeOnScreen();
    dlg->moveTo(0, 0);
    input.setWindow(dlg->window());
    InputDriver::settle(300);
  }

  // Whether `widget` is shown whole within the screen.
  static bool onScreen(const QWidget* widget) {
    const QRect global(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    return widget->isVisible() && QGuiApplication::primaryScreen()->geometry().contains(global);
  }

  // Waits, letting the timers run, until the status line reads `text`; false after `seconds`.
  bool waitForStatus(const std::string& text, int seconds) {
    for (int waited = 0; waited < seconds * 1000; waited += 50) {
      if (dlg->Status() == text) return true;
      QTest::qWait(50);
    }
    return false;
  }

  QWidget* control(int id) { return dlg->item(id); }

  void clickTab(platform::TabControl* tabs, int index) {
    QRect r = tabs->tabRect(index);
    input.clickAt(tabs, r.center().x(), r.center().y());
  }
  void clickRow(platform::ListControl* list, int row, int column) {
    QRect r = list->visualRect(list->model()->index(row, column));
    input.clickAt(list->viewport(), r.center().x(), r.center().y());
  }

  InputDriver input;
  std::unique_ptr<testsupport::TestDatabase> db;
};

TEST_F(JourneyTest, FromSpecimenToSpectraByMouseAndKeyboard) {
  input.screenshot("start");

  input.chooseMenu(*dlg, "Para", "Cell Set...");
  ASSERT_TRUE(input.waitFor([&] { return dlg->m_dlgScell.isVisible(); }));
  dlg->m_dlgScell.moveTo(300, 200);
  input.typeInto(dlg->m_dlgScell.item(1073), "150");
  input.screenshot("cell-size");
  input.click(dlg->m_dlgScell.item(platform::kIdOk));
  ASSERT_TRUE(input.waitFor([&] { return !dlg->m_dlgScell.isVisible(); }));
  EXPECT_EQ(Cell_Number, 150);

  input.click(control(res::kIdcVideo));
  EXPECT_EQ(dlg->itemText(res::kIdcVideo), "  Video    end");
  EXPECT_TRUE(dlg->m_pagePicture.isVisible());
  EXPECT_TRUE(dlg->m_pagePicture.m_Picture->hasImage());
  input.screenshot("video-start");

  input.chooseMenu(*dlg, "Para", "Collection Number...");
  dlg->m_dlgCollNumber.moveTo(300, 200);
  input.typeInto(dlg->m_dlgCollNumber.item(1071), "2");
  input.pressKey("Return");
  EXPECT_TRUE(input.waitFor([] { return C_Number == 2; })) << "Collection Number is " << C_Number;

  input.click(control(res::kIdcPosition));
  ASSERT_TRUE(waitForStatus("Position finish", 60));
  EXPECT_FALSE(dlg->itemText(res::kIdcPositions).empty());
  input.screenshot("positions");

  input.click(control(res::kIdcSpectrum));
  // Under way: the status area counts the spectra.
  for (int waited = 0; waited < 10000 && dlg->m_Progress.done() < 3; waited += 10) QTest::qWait(10);
  EXPECT_TRUE(dlg->m_Progress.bar()->isVisible());
  EXPECT_EQ(dlg->Status().rfind("Spectrum ", 0), 0u) << dlg->Status();
  // Whatever the screen, the status line, the bar and the plot are on it.
  EXPECT_TRUE(onScreen(control(res::kIdcStatus)));
  EXPECT_TRUE(onScreen(dlg->m_Progress.bar()));
  EXPECT_TRUE(onScreen(control(res::kIdcGraph)));
  input.screenshot("spectra-running");
  ASSERT_TRUE(waitForStatus("Spectrum acquisition finish", 120));
  EXPECT_GT(dlg->m_pageInformation.m_List->itemCount(), 0);
  EXPECT_EQ(dlg->m_ctrlGraph.pointCount(), 1581);
  EXPECT_TRUE(dlg->m_pageInformation.isVisible());
  input.screenshot("spectra");

  // A measured cell: its spectrum file drawn again.
  platform::ListControl* cells = dlg->m_pageInformation.m_List;
  const std::string spectrumFile = cells->itemText(0, 3);
  clickRow(cells, 0, 1);
  EXPECT_EQ(dlg->m_ctrlGraph.pointCount(), 1581) << "drawn whole, as it was acquired";
  EXPECT_EQ(dlg->m_ctrlGraph.elementName().toStdString(), spectrumFile);
  input.screenshot("cell-spectrum");

  // DB > Open..., with the test's data source and password typed in.
  clickTab(dlg->m_Tab2, 0);
  EXPECT_FALSE(dlg->m_pageInformation.isVisible());
  input.chooseMenu(*dlg, "DB", "Open...");
  ASSERT_TRUE(input.waitFor([&] { return dlg->m_dlgDBset.isVisible(); }));
  dlg->m_dlgDBset.moveTo(300, 200);
  input.typeInto(dlg->m_dlgDBset.item(res::dbset::kDataSource), db->dataSourceName());
  input.typeInto(dlg->m_dlgDBset.item(res::dbset::kPassword), db->password());
  input.screenshot("database-open");
  input.click(dlg->m_dlgDBset.item(platform::kIdOk));
  ASSERT_TRUE(input.waitFor([&] { return dlg->m_Database.isOpen(); }));

  // Para > Database Data...: the test parameters; the folder comes from the (scripted) file dialog.
  input.chooseMenu(*dlg, "Para", "Database Data...");
  Tparameter& parameters = dlg->m_dlgTparameter;
  ASSERT_TRUE(input.waitFor([&] { return parameters.isVisible(); }));
  parameters.moveTo(300, 200);
  input.typeInto(parameters.item(1073), "W1");
  input.typeInto(parameters.item(1072), "1");
  input.typeInto(parameters.item(1077), "7");
  input.typeInto(parameters.item(1076), "E. coli");
  // A file dialog hands back a Windows path of its own form, with backslashes.
  const std::string spectrumFileAsChosen = platform::toWindowsPath(platform::toHostPath(spectrumFile));
  prompts->fileAnswers.push_back(spectrumFileAsChosen);
  input.click(parameters.item(1075));
  input.screenshot("test-parameter");
  input.click(parameters.item(platform::kIdOk));
  EXPECT_TRUE(input.waitFor([] { return T_ID == 1; })) << "T_ID is " << T_ID;

  input.click(control(res::kIdcUpdate));
  input.waitFor([&] { return dlg->Status().rfind("Prompt: Successful insert", 0) == 0; });
  const int recorded = dlg->m_pageInformation.m_List->itemCount();
  EXPECT_EQ(dlg->Status(), "Prompt: Successful insert " + std::to_string(recorded) + " data");
  EXPECT_EQ(dlg->m_ListRecords->itemCount(), recorded);
  input.screenshot("recorded");

  clickRow(dlg->m_ListRecords, 1, 2);
  EXPECT_EQ(dlg->m_strSelectedID, "W1-2");
  EXPECT_EQ(dlg->m_ctrlGraph.elementName().toStdString(), "W1-2");
  input.screenshot("record");

  // Analysis: the nearest stored spectrum to the first measured cell's is its own record.
  clickTab(dlg->m_Tab1, 0);
  input.click(control(res::kIdcEuclidean));
  prompts->fileAnswers.push_back(spectrumFileAsChosen);
  input.click(control(res::kIdcIdentify));
  EXPECT_EQ(dlg->Status(), "Prompt: Finish!");
  ASSERT_EQ(dlg->m_ListResult->itemCount(), 1);
  EXPECT_EQ(dlg->m_ListResult->itemText(0, 2), "0.000000");
  input.screenshot("identified");

  // The first measured cell's spectrum at 80 % of its intensity: its record is still the
  // nearest, drawn with the test spectrum below it in the second colour, both named in the
  // legend.
  const std::string signal = "C:\\probe\\dimmer.txt";
  {
    std::ifstream in(platform::toHostPath(spectrumFile), std::ios::binary);
    std::filesystem::create_directories(std::filesystem::path(platform::toHostPath(signal)).parent_path());
    std::ofstream out(platform::toHostPath(signal), std::ios::binary);
    double x = 0, y = 0;
    while (in >> x >> y) out << x << '\t' << y * 0.8 << "\r\n";
  }
  prompts->fileAnswers.push_back(signal);
  input.click(control(res::kIdcIdentify));
  EXPECT_EQ(dlg->Status(), "Prompt: Finish!");
  EXPECT_EQ(dlg->m_ctrlGraph.testPoints().size(), 1404);
  EXPECT_EQ(dlg->m_ctrlGraph.testName().toStdString(), "Test spectrum " + signal);
  QTest::mouseMove(dlg->m_ctrlGraph.findChild<QChartView*>()->viewport(), QPoint(600, 200));
  input.screenshot("identified-signal");
  EXPECT_TRUE(prompts->messages.empty()) << prompts->messages.front().text;
}

}  // namespace
