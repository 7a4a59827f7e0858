// The main window at other sizes than its template's: resized, maximised or fitted to a small
// screen, the plot and the lists take the room and everything else keeps its size.

#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>

#include "main_window_fixture.h"
#include "platform/widgets/picture_control.h"
#include "resources/resource.h"

namespace {

class WindowSizeTest : public MainWindowTest {
 protected:
  QRect rect(int id) { return dlg->item(id)->geometry(); }
  QSize client() { return dlg->item(res::kIdcGraph)->parentWidget()->size(); }
  void resizeBy(int dw, int dh) {
    QDialog* w = dlg->window();
    w->resize(w->width() + dw, w->height() + dh);
    QApplication::processEvents();
  }
};

TEST_F(WindowSizeTest, OpensAtTheTemplatesSizeAndMayBeResizedAndMaximised) {
  QDialog* w = dlg->window();
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_LT(w->minimumSize().width(), w->maximumSize().width());
  EXPECT_LT(w->minimumSize().height(), w->maximumSize().height());
  EXPECT_EQ(client(), QSize(dlg->dluToPixelsX(952), dlg->dluToPixelsY(499)));
  EXPECT_EQ(rect(res::kIdcGraph),
            QRect(dlg->dluToPixelsX(211), dlg->dluToPixelsY(95), dlg->dluToPixelsX(739), dlg->dluToPixelsY(320)));
}

TEST_F(WindowSizeTest, ThePlotAndTheListsTakeTheRoomAndTheRestKeepsItsSize) {
  selectTab(res::kIdcTab1, 1);  // the Video page over the plot
  const int growing[] = {res::kIdcGraph, res::kIdcTab1};
  const int lengthening[] = {res::kIdcListRecords};
  const int moving[] = {res::kIdcStatus, res::kIdcPicture, res::kIdcUpdate, res::kIdcDelete, res::kIdcSearch,
                        res::kIdcListResult, res::kIdcIdentify, res::kIdcEuclidean, res::kIdcSvm, res::kIdcArtiUpdate};
  const int staying[] = {res::kIdcVideo, res::kIdcPosition, res::kIdcPositions, res::kIdcX, res::kIdcTab2};
  std::map<int, QRect> before;
  for (int id : {res::kIdcGraph, res::kIdcTab1, res::kIdcListRecords, res::kIdcStatus, res::kIdcPicture,
                 res::kIdcUpdate, res::kIdcDelete, res::kIdcSearch, res::kIdcListResult, res::kIdcIdentify,
                 res::kIdcEuclidean, res::kIdcSvm, res::kIdcArtiUpdate, res::kIdcVideo, res::kIdcPosition,
                 res::kIdcPositions, res::kIdcX, res::kIdcTab2})
    before[id] = rect(id);
  const QRect bar = dlg->m_Progress.bar()->geometry();

  for (const QSize change : {QSize(300, 200), QSize(-40, -30)}) {
    SCOPED_TRACE(change.width());
    dlg->window()->resize(dlg->window()->size() + change);
    QApplication::processEvents();
    const int dw = change.width(), dh = change.height();
    for (int id : growing) EXPECT_EQ(rect(id), before[id].adjusted(0, 0, dw, id == res::kIdcGraph ? dh : 0)) << id;
    for (int id : lengthening) EXPECT_EQ(rect(id), before[id].adjusted(0, 0, 0, dh)) << id;
    for (int id : moving) EXPECT_EQ(rect(id), before[id].translated(0, dh)) << id;
    for (int id : staying) EXPECT_EQ(rect(id), before[id]) << id;
    EXPECT_EQ(dlg->m_Progress.bar()->geometry(), bar.translated(0, dh));
    EXPECT_LE(dlg->m_Progress.bar()->geometry().bottom(), client().height());
    // The pages cover what they covered.
    EXPECT_EQ(dlg->m_pagePicture.window()->geometry(), rect(res::kIdcGraph));
    EXPECT_EQ(dlg->m_pagePicture.m_Picture->geometry(), QRect(QPoint(0, 0), rect(res::kIdcGraph).size()));
    dlg->window()->resize(dlg->window()->size() - change);
    QApplication::processEvents();
  }
  selectTab(res::kIdcTab2, 1);
  resizeBy(0, 120);
  EXPECT_EQ(dlg->m_pageInformation.window()->geometry(), rect(res::kIdcListRecords));
  EXPECT_EQ(dlg->m_pageInformation.m_List->height(), before[res::kIdcListRecords].height() + 120);
}

// The smallest window still shows every control whole: the plot and the record list keep half
// their height and width, and nothing from below moves into them.
TEST_F(WindowSizeTest, ShrinksNoFurtherThanItsLayoutAllows) {
  const QRect plot = rect(res::kIdcGraph), records = rect(res::kIdcListRecords);
  dlg->window()->resize(100, 100);
  QApplication::processEvents();
  EXPECT_EQ(dlg->window()->size(), dlg->window()->minimumSize());
  EXPECT_GE(rect(res::kIdcGraph).width(), plot.width() / 2);
  EXPECT_GE(rect(res::kIdcGraph).height(), plot.height() / 2);
  EXPECT_GE(rect(res::kIdcListRecords).height(), records.height() / 2);
  EXPECT_GE(rect(res::kIdcPicture).top(), rect(res::kIdcListRecords).bottom());
  EXPECT_GE(rect(res::kIdcListResult).top(), rect(res::kIdcGraph).bottom());
  EXPECT_LE(rect(res::kIdcGraph).right(), client().width());
}

// Placed as the program places it at start: on a screen smaller than the template the window is
// made smaller (as far as its layout allows) and put on the screen's free area.
TEST_F(WindowSizeTest, PlacedOnTheScreenItFitsWhereTheLayoutAllows) {
  const QRect area = dlg->window()->screen()->availableGeometry();
  const QSize before = dlg->window()->size();
  dlg->placeOnScreen();
  QApplication::processEvents();
  const QSize after = dlg->window()->size();
  EXPECT_LE(after.width(), before.width());
  EXPECT_LE(after.height(), before.height());
  // Each side fits the free area, or the layout allows it no smaller.
  const QSize smallest = dlg->window()->minimumSize();
  EXPECT_TRUE(after.width() <= area.width() || after.width() == smallest.width()) << after.width();
  EXPECT_TRUE(after.height() <= area.height() || after.height() == smallest.height()) << after.height();
  EXPECT_GE(dlg->window()->x(), area.x());
  EXPECT_GE(dlg->window()->y(), area.y());
  EXPECT_LE(dlg->m_Progress.bar()->geometry().bottom(), client().height());
}

}  // namespace
