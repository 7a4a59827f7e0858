// The pages lie exactly over the controls they cover (the Video and spectrum pages over the
// plot, the Cell page over the record list), measured on the screen, on whatever display the
// executable runs: offscreen, a bare X server, or one with a window manager that draws a frame.

#include <QGuiApplication>
#include <QTest>
#include <cstdlib>

#include "main_window_fixture.h"
#include "platform/widgets/picture_control.h"
#include "resources/resource.h"

namespace {

QRect onScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

QRect onScreen(const platform::Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

class PagePlacementTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // A window manager places and frames the window when it maps it; give it the time to.
    if (QGuiApplication::platformName() == "xcb") QTest::qWait(300);
  }

  void expectPagesOverTheirControls(const char* when) {
    const QRect plot = onScreen(dlg->item(res::kIdcGraph));
    const QRect records = onScreen(dlg->item(res::kIdcListRecords));
    EXPECT_TRUE(dlg->m_pagePicture.isVisible()) << when;
    EXPECT_TRUE(dlg->m_pageInformation.isVisible()) << when;
    EXPECT_EQ(onScreen(dlg->m_pagePicture.windowRect()), plot) << when;
    EXPECT_EQ(onScreen(dlg->m_pageInformation.windowRect()), records) << when;
    // The page's own picture and list fill it: what the user sees is exactly the covered rectangle.
    EXPECT_EQ(onScreen(dlg->m_pagePicture.m_Picture), plot) << when;
    EXPECT_EQ(onScreen(dlg->m_pageInformation.m_List), records) << when;
    // Nothing of the main window is drawn over a page.
    for (const QRect& r : {plot, records}) {
      QWidget* top = QApplication::widgetAt(r.center());
      if (QGuiApplication::platformName() == "xcb") {
        ASSERT_NE(top, nullptr) << when;
        EXPECT_TRUE(dlg->m_pagePicture.window()->isAncestorOf(top) ||
                    dlg->m_pageInformation.window()->isAncestorOf(top))
            << when << ": " << top->metaObject()->className() << " lies over a page";
      }
    }
  }
};

TEST_F(PagePlacementTest, PagesCoverThePlotAndTheRecordListWhateverTheFrame) {
  if (std::getenv("CELVANE_TEST_WINDOW_MANAGER")) {
    // Under a window manager the outer frame is not the client area: the title bar lies above it.
    QPoint client = dlg->window()->mapToGlobal(QPoint(0, 0));
    EXPECT_GT(client.y(), dlg->windowRect().top) << "no window manager framed the window";
  }
  selectTab(res::kIdcTab1, 1);
  selectTab(res::kIdcTab2, 1);
  expectPagesOverTheirControls("after the tabs were selected");

  dlg->moveTo(120, 90);
  QTest::qWait(QGuiApplication::platformName() == "xcb" ? 300 : 0);
  QApplication::processEvents();
  expectPagesOverTheirControls("after the window moved");

  // The spectrum page, when a handler shows it, covers the plot as the Video page does.
  dlg->m_pageSpectrum.Create();
  dlg->PlaceSpectrumPage();
  EXPECT_EQ(onScreen(dlg->m_pageSpectrum.windowRect()), onScreen(dlg->item(res::kIdcGraph)));
}

TEST_F(PagePlacementTest, PagesAreChildrenOfTheClientAreaNotWindowsOfTheirOwn) {
  for (platform::Dialog* page : {static_cast<platform::Dialog*>(&dlg->m_pagePicture),
                                 static_cast<platform::Dialog*>(&dlg->m_pageInformation)}) {
    EXPECT_FALSE(page->window()->isWindow());
    EXPECT_TRUE(dlg->window()->isAncestorOf(page->window()));
  }
  // Shown with the main window but never placed, the pages stay hidden.
  EXPECT_FALSE(dlg->m_pagePicture.isVisible());
  EXPECT_FALSE(dlg->m_pageInformation.isVisible());
}

TEST_F(PagePlacementTest, EnterAndEscOnAPageLeaveItShown) {
  selectTab(res::kIdcTab1, 1);
  selectTab(res::kIdcTab2, 1);
  for (QWidget* focus : {static_cast<QWidget*>(dlg->m_pageInformation.m_List),
                         static_cast<QWidget*>(dlg->m_pageInformation.window()),
                         static_cast<QWidget*>(dlg->m_pagePicture.m_Picture),
                         static_cast<QWidget*>(dlg->m_pagePicture.window())}) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      QTest::keyClick(focus, key);
      EXPECT_TRUE(dlg->m_pageInformation.isVisible()) << focus->metaObject()->className() << " key " << key;
      EXPECT_TRUE(dlg->m_pagePicture.isVisible()) << focus->metaObject()->className() << " key " << key;
    }
  }
  EXPECT_EQ(dlg->m_Tab1->curSel(), 1);
  EXPECT_EQ(dlg->m_Tab2->curSel(), 1);
  EXPECT_TRUE(dlg->isVisible());
}

}  // namespace
