// The typical use of the workstation in a real window, driven only by synthetic input at the
// controls' positions, with a screenshot after each step.

#include <QGuiApplication>
#include <QTest>

#include "../app/main_window_fixture.h"
#include "input_driver.h"
#include "platform/list_control.h"
#include "platform/picture_control.h"
#include "resources/resource.h"

namespace {

class JourneyTest : public MainWindowTest {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "no X test display (CELVANE_TEST_DISPLAY)";
    MainWindowTest::SetUp();
    if (!input.available()) GTEST_SKIP() << "the X display has no XTest extension";
    dlg->moveTo(0, 0);
    InputDriver::settle(300);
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

  InputDriver input;
};

TEST_F(JourneyTest, FromSpecimenToSpectraByMouseAndKeyboard) {
  input.screenshot("start");

  input.chooseMenu(*dlg, "Para", "Cell Set...");
  ASSERT_TRUE(dlg->m_dlgScell.isVisible());
  dlg->m_dlgScell.moveTo(300, 200);
  input.typeInto(dlg->m_dlgScell.item(1073), "150");
  input.screenshot("cell-size");
  input.click(dlg->m_dlgScell.item(platform::kIdOk));
  ASSERT_FALSE(dlg->m_dlgScell.isVisible());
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
  EXPECT_EQ(C_Number, 2);

  input.click(control(res::kIdcPosition));
  ASSERT_TRUE(waitForStatus("Position finish", 60));
  EXPECT_FALSE(dlg->itemText(res::kIdcPositions).empty());
  input.screenshot("positions");

  input.click(control(res::kIdcSpectrum));
  ASSERT_TRUE(waitForStatus("Spectrum acquisition finish", 120));
  EXPECT_GT(dlg->m_pageInformation.m_List->itemCount(), 0);
  EXPECT_EQ(dlg->m_ctrlGraph.pointCount(), 1581);
  EXPECT_TRUE(dlg->m_pageInformation.isVisible());
  input.screenshot("spectra");
}

}  // namespace
