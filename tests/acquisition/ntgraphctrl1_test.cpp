/*
 * Checks the spectrum plot widget from its colour and element settings through to painted pixels.
 * Settings reach the chart's series at once, whereas plotted points are first kept by the widget
 * and handed to the chart when the event loop runs or the widget is grabbed. Tests that inspect
 * the drawn series therefore process events first, and the grab tests deliberately don't.
 * Synthetic spectra supply the data, and parameterised cases cover axis bounds and marker codes.
 */
#include "acquisition/ntgraphctrl1.h"
#include "acquisition/plot_sequence.h"

#include <QApplication>
#include <QChart>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using acquisition::AxisRange;
using acquisition::rgbColor;

namespace {

constexpr int kSpectrumPoints = 1581;

struct Spectrum {
  std::vector<double> x, y;
};

// A cell-like spectrum: a sloping fluorescence background with a few Lorentzian bands.
Spectrum syntheticSpectrum(int n) {
  Spectrum s;
  for (int i = 0; i < n; ++i) {
    const double x = 400.0 + i * 1.9;
    double y = 800.0 + 0.05 * x;
    for (double band : {1003.0, 1450.0, 1660.0, 2930.0}) {
      // The divisor 8 is the half width at half height: each band adds 600 counts at its centre
      // and 300 at a distance of 8.
      const double d = (x - band) / 8.0;
      y += 600.0 / (1.0 + d * d);
    }
    s.x.push_back(x);
    s.y.push_back(y);
  }
  return s;
}

// What the main window does at start-up.
void applyStartUpSettings(CNtgraphctrl1& g) {
  g.SetCaption("Raman Spectrum");
  g.SetElementLineColor(rgbColor(255, 0, 0));
  g.SetPlotAreaColor(rgbColor(125, 158, 192));
  g.SetElementIdentify(true);
  g.SetElementPointColor(rgbColor(0, 0, 255));
  g.SetElementPointSymbol(4);
  g.SetElementName("");
  g.SetElementWidth(2);
  g.SetElementSolidPoint(false);
}

// The plotting sequence every spectrum display goes through.
void plotSpectrum(CNtgraphctrl1& g, const QString& name, const Spectrum& s) {
  // The count is taken from x alone, so y must be at least as long.
  acquisition::plotSpectrum(g, name.toStdString(), s.x.data(), s.y.data(), static_cast<int>(s.x.size()));
}

// The widget keeps its curve as series 0 and its markers as series 1, and these helpers depend on
// that order. The cast yields null if a series of another type sits there.
QLineSeries* lineOf(const CNtgraphctrl1& g) {
  return qobject_cast<QLineSeries*>(g.chart()->series().at(0));
}
QScatterSeries* markersOf(const CNtgraphctrl1& g) {
  return qobject_cast<QScatterSeries*>(g.chart()->series().at(1));
}

// Counts pixels whose red, green and blue each lie within the tolerance of the target, so that
// blended edge pixels of a thin curve can still match.
int pixelsNear(const QImage& image, QColor target, int tolerance) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - target.red()) <= tolerance &&
          std::abs(c.green() - target.green()) <= tolerance &&
          std::abs(c.blue() - target.blue()) <= tolerance)
        ++n;
    }
  return n;
}

TEST(Colorref, RedIsTheLowestByte) {
  EXPECT_EQ(rgbColor(255, 0, 0), 0x000000FFu);
  EXPECT_EQ(rgbColor(0, 0, 255), 0x00FF0000u);
  // 125, 158 and 192 are 7D, 9E and C0 in hexadecimal; with red lowest they read C09E7D, the
  // reverse of the usual RGB notation.
  EXPECT_EQ(rgbColor(125, 158, 192), 0x00C09E7Du);
  EXPECT_EQ(acquisition::toQColor(0x00C09E7Du), QColor(125, 158, 192));
  EXPECT_EQ(acquisition::toQColor(0xFF00FF00u), QColor(0, 255, 0)) << "top byte ignored";
}

TEST(PlotStartUp, SettingsReachTheChart) {
  CNtgraphctrl1 g;
  applyStartUpSettings(g);

  EXPECT_EQ(g.chart()->title(), "Raman Spectrum");
  EXPECT_EQ(g.accessibleName(), "Raman Spectrum plot");
  EXPECT_EQ(lineOf(g)->pen().color(), QColor(255, 0, 0));
  EXPECT_DOUBLE_EQ(lineOf(g)->pen().widthF(), 2.0);
  EXPECT_EQ(g.chart()->plotAreaBackgroundBrush().color(), QColor(125, 158, 192));
  // Symbol 4 is a hollow blue circle.
  QScatterSeries* markers = markersOf(g);
  EXPECT_TRUE(markers->isVisible());
  EXPECT_EQ(markers->markerShape(), QScatterSeries::MarkerShapeCircle);
  EXPECT_EQ(markers->pen().color(), QColor(0, 0, 255));
  EXPECT_EQ(markers->brush().style(), Qt::NoBrush);
  // Identification is on, but an element without a name has no legend entry to show.
  EXPECT_TRUE(g.identify());
  EXPECT_FALSE(g.legendShown());
  EXPECT_EQ(g.pointCount(), 0);
}

TEST(PlotSequence, SpectrumOf1581PointsIsDrawnWithItsSettings) {
  CNtgraphctrl1 g;
  applyStartUpSettings(g);
  const Spectrum s = syntheticSpectrum(kSpectrumPoints);
  plotSpectrum(g, "Cell 12", s);

  ASSERT_EQ(g.pointCount(), kSpectrumPoints);
  for (int i = 0; i < kSpectrumPoints; ++i) {
    ASSERT_EQ(g.points()[i], QPointF(s.x[i], s.y[i])) << "point " << i;
  }
  // Nothing is handed to the chart point by point...
  EXPECT_EQ(g.drawnPointCount(), 0);
  QCoreApplication::processEvents();
  // ...but all of it once the event loop runs, in plotting order.
  ASSERT_EQ(g.drawnPointCount(), kSpectrumPoints);
  EXPECT_EQ(lineOf(g)->points(), g.points());

  // The upper bound repeats the generator's own arithmetic, 400 + 1580 * 1.9 = 3402, so the
  // comparison can be exact.
  EXPECT_EQ(g.rangeX(), (AxisRange{400.0, 400.0 + (kSpectrumPoints - 1) * 1.9}));
  const auto [ymin, ymax] = g.rangeY();
  EXPECT_DOUBLE_EQ(ymin, *std::min_element(s.y.begin(), s.y.end()));
  EXPECT_DOUBLE_EQ(ymax, *std::max_element(s.y.begin(), s.y.end()));

  // The plotting sequence overrides the start-up look: the red line of width 2 with blue circles
  // becomes a yellow line of width 1 without markers.
  EXPECT_EQ(lineOf(g)->pen().color(), QColor(255, 255, 0));
  EXPECT_DOUBLE_EQ(lineOf(g)->pen().widthF(), 1.0);
  EXPECT_FALSE(markersOf(g)->isVisible());
  EXPECT_EQ(markersOf(g)->count(), 0) << "hidden markers keep no points";
  EXPECT_TRUE(g.legendShown());
  const auto legend = g.chart()->legend()->markers(lineOf(g));
  ASSERT_EQ(legend.size(), 1);
  EXPECT_EQ(legend[0]->label(), "Cell 12");
  EXPECT_TRUE(g.accessibleDescription().startsWith("1581 points"));
}

TEST(PlotSequence, ClearGraphDiscardsTheEarlierSpectrum) {
  CNtgraphctrl1 g;
  plotSpectrum(g, "first", syntheticSpectrum(kSpectrumPoints));
  // The first spectrum must have reached the chart before the second is plotted, otherwise the
  // test wouldn't show that drawn points are replaced too.
  QCoreApplication::processEvents();
  const Spectrum second = syntheticSpectrum(10);
  plotSpectrum(g, "second", second);
  QCoreApplication::processEvents();

  ASSERT_EQ(g.pointCount(), 10);
  ASSERT_EQ(g.drawnPointCount(), 10);
  EXPECT_EQ(lineOf(g)->at(0), QPointF(second.x[0], second.y[0]));
  EXPECT_EQ(g.elementName(), "second");

  // Clearing empties the widget's own list at once, but the drawn curve goes with the next pass of
  // the event loop.
  g.ClearGraph();
  EXPECT_EQ(g.pointCount(), 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(g.drawnPointCount(), 0);
}

// Shown or not, a grab right after the sequence must picture the spectrum (a shown widget is
// painted through its chart view only).
class PlotGrab : public ::testing::TestWithParam<bool> {};

TEST_P(PlotGrab, ShowsTheCurveWithoutAnEventLoopPass) {
  CNtgraphctrl1 g;
  g.resize(900, 420);
  if (GetParam()) g.show();
  applyStartUpSettings(g);
  const QColor yellow(255, 255, 0);
  const QColor plotArea(125, 158, 192);
  // The picture before plotting is the baseline: it has no yellow, so yellow pixels found later
  // must belong to the curve.
  const QImage empty = g.grab().toImage();
  EXPECT_EQ(pixelsNear(empty, yellow, 30), 0);
  EXPECT_GT(pixelsNear(empty, plotArea, 2), 900 * 420 / 4) << "plot area painted in its colour";

  plotSpectrum(g, "Cell 1", syntheticSpectrum(kSpectrumPoints));
  // No events are processed after plotting, so the grab itself has to bring the pending points
  // into the chart.
  const QImage drawn = g.grab().toImage();
  // A one-pixel curve across the plot area: at least one yellow pixel per column it spans.
  EXPECT_GT(pixelsNear(drawn, yellow, 30), 500);
}

INSTANTIATE_TEST_SUITE_P(Visibility, PlotGrab, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Shown" : "Hidden"; });

// Four bounds as passed to SetRange, followed by the axis ranges expected from them.
struct RangeCase {
  double xmin, xmax, ymin, ymax;
  AxisRange x, y;
};

class PlotRange : public ::testing::TestWithParam<RangeCase> {};

std::string rangeCaseName(const ::testing::TestParamInfo<RangeCase>& info) {
  // Names are looked up by case index, so this list must keep the order and length of the cases
  // below; an extra case without a name would read past its end.
  static const char* const kNames[] = {"Ordinary", "EqualY", "EqualBoth", "Swapped"};
  return kNames[info.index];
}

TEST_P(PlotRange, AxesTakeUsableBounds) {
  const RangeCase& c = GetParam();
  CNtgraphctrl1 g;
  g.SetRange(c.xmin, c.xmax, c.ymin, c.ymax);
  EXPECT_EQ(g.rangeX(), c.x);
  EXPECT_EQ(g.rangeY(), c.y);
}

// Equal bounds would give an axis without extent. A value of 200 is widened by 10 to 190..210 and
// -40 by 2 to -42..-38, while 0, whose 5 % is nothing, gets 1 on each side.
INSTANTIATE_TEST_SUITE_P(
    Bounds, PlotRange,
    ::testing::Values(
        RangeCase{100, 3400, -5, 2000, {100, 3400}, {-5, 2000}},
        // A flat spectrum: widened by 5 % of the value each side.
        RangeCase{100, 3400, 200, 200, {100, 3400}, {190, 210}},
        RangeCase{-40, -40, 0, 0, {-42, -38}, {-1, 1}},
        // Bounds in the wrong order are swapped.
        RangeCase{3400, 100, 10, -10, {100, 3400}, {-10, 10}}),
    rangeCaseName);

TEST(PlotRange, NonFiniteBoundsLeaveTheRangeAlone) {
  CNtgraphctrl1 g;
  g.SetRange(0, 10, 0, 20);
  const double inf = std::numeric_limits<double>::infinity();
  // One bad bound rejects the whole call: the y bounds 0 and 5 are valid here, yet the y range
  // must stay 0..20.
  g.SetRange(0, inf, 0, 5);
  g.SetRange(std::nan(""), 1, 0, 5);
  EXPECT_EQ(g.rangeX(), (AxisRange{0, 10}));
  EXPECT_EQ(g.rangeY(), (AxisRange{0, 20}));
}

// Points for elements 1 and -1 and points with a NaN or infinite coordinate are dropped without
// disturbing the order of the rest.
TEST(PlotXY, OnlyFinitePointsOfElementZeroAreKept) {
  CNtgraphctrl1 g;
  g.PlotXY(1, 2, 0);
  g.PlotXY(3, 4, 1);
  g.PlotXY(5, 6, -1);
  g.PlotXY(std::nan(""), 6, 0);
  g.PlotXY(7, std::numeric_limits<double>::infinity(), 0);
  g.PlotXY(8, 9, 0);
  EXPECT_EQ(g.points(), (QList<QPointF>{{1, 2}, {8, 9}}));
}

// One marker code with its expected look; the shape isn't checked when the code hides the markers.
struct SymbolCase {
  int code;
  bool visible;
  QScatterSeries::MarkerShape shape;
  bool filledWhenHollow;  // a dot stays filled even with solid points off
};

class PlotSymbol : public ::testing::TestWithParam<SymbolCase> {};

TEST_P(PlotSymbol, CodeSelectsMarker) {
  const SymbolCase& c = GetParam();
  CNtgraphctrl1 g;
  g.SetElementPointColor(rgbColor(0, 0, 255));
  g.SetElementSolidPoint(false);
  g.SetElementPointSymbol(c.code);
  QScatterSeries* markers = markersOf(g);
  ASSERT_EQ(markers->isVisible(), c.visible);
  if (!c.visible) return;
  EXPECT_EQ(markers->markerShape(), c.shape);
  EXPECT_EQ(markers->brush().style() != Qt::NoBrush, c.filledWhenHollow);
  // The fill must follow this switch even though the symbol was chosen earlier, and it takes the
  // point colour.
  g.SetElementSolidPoint(true);
  EXPECT_EQ(markers->brush().color(), QColor(0, 0, 255));
  EXPECT_NE(markers->brush().style(), Qt::NoBrush);
}

// Code 0 hides the markers, and the codes 99 and -3 fall back to a hollow circle.
INSTANTIATE_TEST_SUITE_P(
    Codes, PlotSymbol,
    ::testing::Values(SymbolCase{0, false, {}, false},
                      SymbolCase{1, true, QScatterSeries::MarkerShapeCircle, true},
                      SymbolCase{2, true, QScatterSeries::MarkerShapeRectangle, false},
                      SymbolCase{3, true, QScatterSeries::MarkerShapeTriangle, false},
                      SymbolCase{4, true, QScatterSeries::MarkerShapeCircle, false},
                      SymbolCase{5, true, QScatterSeries::MarkerShapeRotatedRectangle, false},
                      SymbolCase{7, true, QScatterSeries::MarkerShapePentagon, false},
                      SymbolCase{99, true, QScatterSeries::MarkerShapeCircle, false},
                      SymbolCase{-3, true, QScatterSeries::MarkerShapeCircle, false}),
    [](const auto& info) {
      const int code = info.param.code;
      // Test names may hold only letters, digits and underscores, so -3 becomes Minus3.
      return code < 0 ? "Minus" + std::to_string(-code) : "Code" + std::to_string(code);
    });

TEST(PlotSymbol, MarkersShownLaterFollowEveryPoint) {
  CNtgraphctrl1 g;
  g.SetElementPointSymbol(0);
  plotSpectrum(g, "x", syntheticSpectrum(50));
  QCoreApplication::processEvents();
  // The markers were hidden during plotting and hold no points, so showing them now must fill them
  // from the points the widget kept.
  g.SetElementPointSymbol(2);
  QCoreApplication::processEvents();
  EXPECT_EQ(markersOf(g)->points(), g.points());
  g.SetElementName("x");
  g.SetElementIdentify(true);
  int shownEntries = 0;
  for (QLegendMarker* m : g.chart()->legend()->markers()) shownEntries += m->isVisible() ? 1 : 0;
  EXPECT_EQ(shownEntries, 1) << "the markers add no legend entry of their own";
}

TEST(PlotWidth, KeptWithinLimits) {
  CNtgraphctrl1 g;
  // Widths are held between 1 and 32: 0 and -7 become 1, and 500 becomes 32. The pen must take the
  // limited value as well.
  for (auto [asked, kept] : {std::pair{0, 1}, {-7, 1}, {3, 3}, {500, 32}}) {
    g.SetElementWidth(asked);
    EXPECT_EQ(g.width(), kept) << asked;
    EXPECT_DOUBLE_EQ(lineOf(g)->pen().widthF(), kept) << asked;
  }
}

// The legend needs both identification and a name; removing either one hides it, whichever was set
// first.
TEST(PlotIdentify, LegendFollowsIdentifyAndName) {
  CNtgraphctrl1 g;
  g.SetElementName("Cell 3");
  g.SetElementIdentify(false);
  EXPECT_FALSE(g.legendShown());
  g.SetElementIdentify(true);
  EXPECT_TRUE(g.legendShown());
  g.SetElementName("");
  EXPECT_FALSE(g.legendShown());
}

}  // namespace
