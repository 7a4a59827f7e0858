// Analysis > Remove Cosmic Rays through the real main window, from the keyboard: the plotted
// spectrum despiked and drawn again, the status line counting the spike points replaced.

#include <QAction>
#include <QMenuBar>
#include <QTest>
#include <fstream>
#include <sstream>

#include "acquisition/plot_sequence.h"
#include "main_window_fixture.h"
#include "formats/spectrum_text.h"
#include "resources/resource.h"

namespace {

class CosmicRayCommandTest : public MainWindowTest {};

TEST_F(CosmicRayCommandTest, TheShortcutDespikesThePlottedSpectrumAndSaysHowManyPointsItReplaced) {
  std::ifstream in("data/rm_signal/9.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const SpectrumPoints clean = allStoredPoints(text.str());
  ASSERT_EQ(clean.x.size(), 1581u);
  const double peak = *std::max_element(clean.y.begin(), clean.y.end());
  // Three single-pixel cosmic rays of 2, 10 and 20 times the largest band.
  std::vector<double> y = clean.y;
  const std::pair<int, double> rays[] = {{300, 2}, {700, 10}, {1200, 20}};
  for (const auto& [at, times] : rays) y[static_cast<std::size_t>(at)] += times * peak;
  acquisition::plotSpectrum(dlg->m_ctrlGraph, "C:\\Spectrum\\spiky.txt", clean.x.data(), y.data(), 1581);

  // The command is a menu item of Analysis with its own shortcut.
  QAction* action = nullptr;
  for (QAction* a : dlg->window()->findChild<QMenuBar*>()->findChildren<QAction*>())
    if (a->data().toInt() == res::kIdAnalysisRemoveCosmicRays) action = a;
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->text(), "&Remove Cosmic Rays");
  EXPECT_EQ(action->shortcut(), QKeySequence("Ctrl+R"));

  dlg->window()->activateWindow();
  QTest::keySequence(dlg->window(), QKeySequence("Ctrl+R"));
  EXPECT_EQ(dlg->Status(), "Prompt: 3 spike points replaced.");
  const QList<QPointF>& drawn = dlg->m_ctrlGraph.points();
  ASSERT_EQ(drawn.size(), 1581);
  EXPECT_EQ(dlg->m_ctrlGraph.elementName().toStdString(), "C:\\Spectrum\\spiky.txt") << "drawn again under its name";
  // Each ray's point is the mean of its eight neighbours within four points; every other point
  // is as it was.
  for (int i = 0; i < 1581; ++i) {
    double expected = clean.y[static_cast<std::size_t>(i)];
    for (const auto& [at, times] : rays)
      if (i == at) {
        expected = 0;
        for (int j = at - 4; j <= at + 4; ++j)
          if (j != at) expected += clean.y[static_cast<std::size_t>(j)] / 8;
      }
    ASSERT_NEAR(drawn[i].y(), expected, 1e-9 * peak) << i;
    ASSERT_EQ(drawn[i].x(), clean.x[static_cast<std::size_t>(i)]) << i;
  }

  // Clean now: nothing more to replace, and the spectrum stays as it is.
  QTest::keySequence(dlg->window(), QKeySequence("Ctrl+R"));
  EXPECT_EQ(dlg->Status(), "Prompt: No cosmic rays found.");
  EXPECT_EQ(dlg->m_ctrlGraph.points().size(), 1581);
}

}  // namespace
