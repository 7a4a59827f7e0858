// Looking around in the spectrum plot through synthetic mouse, wheel and key input, the round
// ticks and axis titles, and the test spectrum laid over an identified record's.

#include "acquisition/ntgraphctrl1.h"
#include "acquisition/plot_navigation.h"
#include "acquisition/plot_sequence.h"
#include "acquisition/plot_ticks.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QRegularExpression>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <vector>

using acquisition::AxisRange;

namespace {

struct StepCase {
  double span;
  double step;
};

class RoundTickStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(RoundTickStep, IsOneTwoOrFiveTimesAPowerOfTen) {
  EXPECT_DOUBLE_EQ(acquisition::roundTickStep(GetParam().span, 6), GetParam().step);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, RoundTickStep,
    ::testing::Values(StepCase{3004, 500},   // 400..3404 cm⁻¹: 500, 1000, ...
                      StepCase{1450, 200},   // 241.7 per tick is nearer 200 than 500
                      StepCase{60, 10},      // exactly 10
                      StepCase{0.8, 0.1},    // 0.133 is nearer 0.1 than 0.2
                      StepCase{0.9, 0.2},    // 0.15 is past their geometric mean, 0.141
                      StepCase{1.3, 0.2},
                      StepCase{40, 5},       // 6.67 is nearer 5 than 10
                      StepCase{55, 10},      // 9.17 is nearer 10
                      StepCase{2e6, 5e5},
                      StepCase{0, 0},        // no span, no step
                      StepCase{-5, 0}));

TEST(RoundTickStep, RefusesWhatIsNoSpan) {
  EXPECT_EQ(acquisition::roundTickStep(std::numeric_limits<double>::infinity(), 6), 0.0);
  EXPECT_EQ(acquisition::roundTickStep(std::nan(""), 6), 0.0);
  EXPECT_EQ(acquisition::roundTickStep(10, 0), 0.0);
}

QValueAxis* axis(const CNtgraphctrl1& g, Qt::Orientation o) {
  return qobject_cast<QValueAxis*>(g.chart()->axes(o).at(0));
}

// A shown plot of a known range: x 0..2000, y 1000..2000, and a curve through it.
class Navigation : public ::testing::Test {
 protected:
  void SetUp() override {
    g.resize(900, 420);
    g.show();
    std::vector<double> x, y;
    for (int i = 0; i <= 200; ++i) {
      x.push_back(i * 10.0);
      y.push_back(1000.0 + 5.0 * i);
    }
    acquisition::plotSpectrum(g, "Cell 4", x.data(), y.data(), static_cast<int>(x.size()));
    QApplication::processEvents();
    ASSERT_EQ(g.rangeX(), (AxisRange{0, 2000}));
    ASSERT_EQ(g.rangeY(), (AxisRange{1000, 2000}));
    plot = g.chart()->plotArea();
    ASSERT_GT(plot.width(), 300);
    ASSERT_GT(plot.height(), 100);
  }

  QWidget* viewport() { return g.findChild<QChartView*>()->viewport(); }

  // The viewport pixel of a value, from the plot area's geometry and the current axes.
  QPoint pixel(double x, double y) {
    const AxisRange rx = g.rangeX(), ry = g.rangeY();
    return QPointF(plot.left() + (x - rx.min) / rx.span() * plot.width(),
                   plot.top() + (ry.max - y) / ry.span() * plot.height())
        .toPoint();
  }
  // The value one pixel stands for along each axis, the tolerance of a pixel-placed value.
  double pixelX() { return g.rangeX().span() / plot.width(); }
  double pixelY() { return g.rangeY().span() / plot.height(); }

  void wheel(QPoint at, int angle) {
    QWheelEvent e(at, viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport(), &e);
  }

  void drag(Qt::MouseButton button, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {}) {
    QTest::mousePress(viewport(), button, mods, from);
    QTest::mouseMove(viewport(), (from + to) / 2);
    QTest::mouseMove(viewport(), to);
    QTest::mouseRelease(viewport(), button, mods, to);
  }

  CNtgraphctrl1 g;
  QRectF plot;
};

TEST_F(Navigation, AxesAreTitledAndTickedAtRoundValues) {
  QValueAxis* x = axis(g, Qt::Horizontal);
  QValueAxis* y = axis(g, Qt::Vertical);
  EXPECT_EQ(x->titleText(), QStringLiteral("Raman shift (cm⁻¹)"));
  EXPECT_EQ(y->titleText(), "Intensity (counts)");
  for (QValueAxis* a : {x, y}) {
    EXPECT_EQ(a->tickType(), QValueAxis::TicksDynamic);
    EXPECT_EQ(a->tickAnchor(), 0.0) << "ticks on whole multiples of the step";
  }
  EXPECT_EQ(x->tickInterval(), 500.0);  // 2000 / 6 = 333 is nearer 500 than 200
  EXPECT_EQ(y->tickInterval(), 200.0);  // 1000 / 6 = 167 is nearer 200 than 100
  // A narrower range gets a finer step, the range itself exactly as given.
  g.SetRange(400.0, 3404.0, 0.5, 1.3);
  EXPECT_EQ(g.rangeX(), (AxisRange{400.0, 3404.0}));
  EXPECT_EQ(x->tickInterval(), 500.0);
  EXPECT_DOUBLE_EQ(y->tickInterval(), 0.1);  // 0.8 / 6 = 0.133
}

TEST_F(Navigation, TheWheelZoomsAboutThePointUnderThePointer) {
  const QPoint at = pixel(500, 1250);
  wheel(at, 120);  // one notch forward: spans times 0.8 about (500, 1250)
  EXPECT_NEAR(g.rangeX().min, 500 - 500 * 0.8, 2 * pixelX());
  EXPECT_NEAR(g.rangeX().max, 500 + 1500 * 0.8, 2 * pixelX());
  EXPECT_NEAR(g.rangeY().min, 1250 - 250 * 0.8, 2 * pixelY());
  EXPECT_NEAR(g.rangeY().max, 1250 + 750 * 0.8, 2 * pixelY());
  EXPECT_NEAR(g.rangeX().span(), 1600, 1e-9);
  // Two notches back undo it (0.8 * 1.25 * 1.25 = 1.25): the span grows past the plotted one.
  wheel(at, -240);
  EXPECT_NEAR(g.rangeX().span(), 2500, 1e-9);
  EXPECT_EQ(g.points().size(), 201) << "navigation moves the axes, never the points";
}

TEST_F(Navigation, ADraggedRectangleBecomesTheRange) {
  drag(Qt::LeftButton, pixel(500, 1800), pixel(1500, 1200));
  EXPECT_NEAR(g.rangeX().min, 500, pixelX());
  EXPECT_NEAR(g.rangeX().max, 1500, pixelX());
  EXPECT_NEAR(g.rangeY().min, 1200, pixelY());
  EXPECT_NEAR(g.rangeY().max, 1800, pixelY());

  // A drag of a few pixels is a click: nothing changes.
  const AxisRange x = g.rangeX(), y = g.rangeY();
  const QPoint p = pixel(1000, 1500);
  drag(Qt::LeftButton, p, p + QPoint(3, 30));
  EXPECT_EQ(g.rangeX(), x);
  EXPECT_EQ(g.rangeY(), y);
}

TEST_F(Navigation, MiddleOrShiftDragPansByTheDraggedDistance) {
  struct Case {
    Qt::MouseButton button;
    Qt::KeyboardModifiers mods;
  };
  for (Case c : {Case{Qt::MiddleButton, {}}, Case{Qt::LeftButton, Qt::ShiftModifier}}) {
    g.SetRange(0, 2000, 1000, 2000);
    const QPoint from = pixel(1000, 1500);
    // The content follows the pointer 90 pixels right and 40 up: smaller x and y values come
    // into view.
    drag(c.button, from, from + QPoint(90, -40), c.mods);
    const double dx = 90 / plot.width() * 2000, dy = 40 / plot.height() * 1000;
    EXPECT_NEAR(g.rangeX().min, -dx, 1e-9);
    EXPECT_NEAR(g.rangeX().max, 2000 - dx, 1e-9);
    EXPECT_NEAR(g.rangeY().min, 1000 - dy, 1e-9);
    EXPECT_NEAR(g.rangeY().max, 2000 - dy, 1e-9);
  }
}

TEST_F(Navigation, ADoubleClickReturnsToThePlottedRange) {
  wheel(pixel(300, 1100), 360);
  drag(Qt::MiddleButton, pixel(1000, 1500), pixel(1000, 1500) + QPoint(50, 50));
  ASSERT_NE(g.rangeX(), (AxisRange{0, 2000}));
  QTest::mouseDClick(viewport(), Qt::LeftButton, {}, pixel(1000, 1500));
  EXPECT_EQ(g.rangeX(), (AxisRange{0, 2000}));
  EXPECT_EQ(g.rangeY(), (AxisRange{1000, 2000}));

  // The next spectrum's range is the new plotted range, zoomed or not.
  wheel(pixel(1000, 1500), 120);
  const std::vector<double> x{100, 200, 300}, y{5, 9, 7};
  acquisition::plotSpectrum(g, "next", x.data(), y.data(), 3);
  EXPECT_EQ(g.rangeX(), (AxisRange{100, 300}));
  EXPECT_EQ(g.rangeY(), (AxisRange{5, 9}));
}

TEST_F(Navigation, KeysZoomPanAndReturn) {
  g.setFocus();
  QTest::keyClick(&g, Qt::Key_Plus);
  EXPECT_NEAR(g.rangeX().span(), 1600, 1e-9);
  EXPECT_NEAR(g.rangeX().min + g.rangeX().max, 2000, 1e-9) << "about the middle";
  QTest::keyClick(&g, Qt::Key_Right);
  EXPECT_NEAR(g.rangeX().min, 200 + 160, 1e-9) << "a tenth of the axis";
  QTest::keyClick(&g, Qt::Key_Home);
  EXPECT_EQ(g.rangeX(), (AxisRange{0, 2000}));
  EXPECT_EQ(g.rangeY(), (AxisRange{1000, 2000}));
}

TEST_F(Navigation, TheReadoutShowsTheValueUnderThePointer) {
  auto& nav = g.navigator();
  EXPECT_FALSE(nav.readoutShown());
  QTest::mouseMove(viewport(), pixel(1234, 1567));
  ASSERT_TRUE(nav.readoutShown());
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("^x (-?[0-9.]+) cm⁻¹, y (-?[0-9.]+) counts$")).match(nav.readoutText());
  ASSERT_TRUE(m.hasMatch()) << nav.readoutText().toStdString();
  EXPECT_NEAR(m.captured(1).toDouble(), 1234, pixelX());
  EXPECT_NEAR(m.captured(2).toDouble(), 1567, pixelY());
  // Off the plot area (over the axis labels) the readout goes.
  QTest::mouseMove(viewport(), QPoint(2, 2));
  EXPECT_FALSE(nav.readoutShown());
}

TEST_F(Navigation, ATestSpectrumIsLaidOverUntilTheNextPlot) {
  const std::vector<double> x{0, 1000, 2000}, y{900, 2500, 1200};
  g.SetTestSpectrum("probe.txt", x.data(), y.data(), 3);

  ASSERT_EQ(g.testPoints(), (QList<QPointF>{{0, 900}, {1000, 2500}, {2000, 1200}}));
  auto* test = qobject_cast<QLineSeries*>(g.chart()->series().at(2));
  ASSERT_NE(test, nullptr);
  EXPECT_TRUE(test->isVisible());
  EXPECT_EQ(test->points(), g.testPoints());
  EXPECT_EQ(test->pen().color(), QColor(178, 34, 34));
  EXPECT_NE(test->pen().color(), QColor(255, 255, 0)) << "another colour than the record's";
  // Both curves named in the legend.
  std::vector<QString> shown;
  for (QLegendMarker* m : g.chart()->legend()->markers())
    if (m->isVisible()) shown.push_back(m->label());
  EXPECT_EQ(shown, (std::vector<QString>{"Cell 4", "probe.txt"}));
  EXPECT_TRUE(g.legendShown());
  // The axes hold both curves; a double-click comes back to that range.
  EXPECT_EQ(g.rangeY(), (AxisRange{900, 2500}));
  wheel(pixel(1000, 1500), 120);
  QTest::mouseDClick(viewport(), Qt::LeftButton, {}, pixel(1000, 1500));
  EXPECT_EQ(g.rangeY(), (AxisRange{900, 2500}));

  // The next ordinary plot clears it.
  const std::vector<double> px{0, 10}, py{1, 2};
  acquisition::plotSpectrum(g, "Cell 5", px.data(), py.data(), 2);
  EXPECT_TRUE(g.testPoints().isEmpty());
  EXPECT_FALSE(test->isVisible());
  int entries = 0;
  for (QLegendMarker* m : g.chart()->legend()->markers()) entries += m->isVisible() ? 1 : 0;
  EXPECT_EQ(entries, 1);
}

}  // namespace
