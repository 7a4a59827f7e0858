#pragma once
// The spectrum plot: a Qt Charts view standing in for the outside plot control, with the
// control's operations under their own names. Element 0 is the only element: a line joining its
// points in the order they were plotted, optionally with a marker on every point.
//
// Plotting a spectrum is one PlotXY call per point (1581 for an acquired spectrum). Points are
// collected and handed to the chart in one piece when control returns to the event loop (a
// zero-delay timer) or before the widget paints, so a whole spectrum costs one chart update.
// The accessors below always describe every call made so far, handed over or not.
//
// Beyond the control's operations the plot can be looked around in (plot_navigation.h: wheel and
// rectangle zoom, pan, a double-click back to the range last given to SetRange, a readout of the
// value under the pointer), labels its axes "Raman shift (cm⁻¹)" and "Intensity (counts)" with
// ticks at round values, and can lay a second curve, a test spectrum, over element 0
// (SetTestSpectrum).
//
// Colours are COLORREF values: red in the lowest byte, then green, then blue; the top byte is
// ignored. Point symbol codes (SetElementPointSymbol):
//   0 none (the line alone)  1 dot  2 square  3 triangle  4 circle  5 diamond  6 star
//   7 pentagon; any other code draws a circle.
// Solid points fill the markers with the point colour; otherwise they are drawn hollow, an
// outline in the point colour (a dot is always filled).

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>

#include "acquisition/plot_range.h"

QT_BEGIN_NAMESPACE
class QChart;
class QPainter;
class QRectF;
class QChartView;
class QLineSeries;
class QScatterSeries;
class QValueAxis;
QT_END_NAMESPACE

namespace acquisition {

class PlotNavigator;

using Colorref = std::uint32_t;

constexpr Colorref rgbColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  return static_cast<Colorref>(red) | static_cast<Colorref>(green) << 8 |
         static_cast<Colorref>(blue) << 16;
}
QColor toQColor(Colorref color);

// The colour of the test spectrum laid over element 0: dark red, apart from element 0's yellow
// and the blue-grey plot area.
inline constexpr Colorref kTestSpectrumColor = rgbColor(178, 34, 34);

// Dispatch ids of the plot control's methods and properties.
inline constexpr int kDispidSetRange = 53;
inline constexpr int kDispidClearGraph = 59;
inline constexpr int kDispidPlotXY = 60;
inline constexpr int kDispidCaption = -518;
inline constexpr int kDispidElementLineColor = 10;
inline constexpr int kDispidElementPointColor = 11;
inline constexpr int kDispidElementWidth = 13;
inline constexpr int kDispidElementPointSymbol = 14;
inline constexpr int kDispidElementSolidPoint = 15;
inline constexpr int kDispidElementName = 17;
inline constexpr int kDispidElementIdentify = 18;
inline constexpr int kDispidPlotAreaColor = 22;

enum class PointSymbol {
  kNone = 0,
  kDot = 1,
  kSquare = 2,
  kTriangle = 3,
  kCircle = 4,
  kDiamond = 5,
  kStar = 6,
  kPentagon = 7,
};

// The symbol a code draws (see the table at the top of this file).
PointSymbol pointSymbolFromCode(std::int32_t code);

}  // namespace acquisition

class CNtgraphctrl1 : public QWidget {
  Q_OBJECT

 public:
  // The line width is kept within these pixels.
  static constexpr std::int32_t kMinWidth = 1;
  static constexpr std::int32_t kMaxWidth = 32;

  explicit CNtgraphctrl1(QWidget* parent = nullptr);
  ~CNtgraphctrl1() override;

  // Method 53: fixes the x axis to [xmin, xmax] and the y axis to [ymin, ymax]; the axes no
  // longer follow the data. Bounds given in the wrong order are swapped; equal bounds are
  // widened by 5 % of their value on each side (by 1 when the value is 0) so the curve stays
  // visible as a level line. A call with a bound that is not finite changes nothing.
  void SetRange(double xmin, double xmax, double ymin, double ymax);
  // Method 59: discards every point plotted so far, the test spectrum's too; settings and
  // ranges stay.
  void ClearGraph();
  // Method 60: appends (X, Y) to element `ElementID`, joined to the point plotted before it.
  // Only element 0 exists: other ids are ignored, as is a point with a coordinate that is not
  // finite.
  void PlotXY(double X, double Y, std::int16_t ElementID);

  // Property -518 (caption): the title above the plot; also names the widget for screen readers.
  void SetCaption(const QString& caption);
  // Property 10: colour of the line of element 0.
  void SetElementLineColor(acquisition::Colorref color);
  // Property 11: colour of the point markers of element 0.
  void SetElementPointColor(acquisition::Colorref color);
  // Property 13: line width in pixels, kept within [kMinWidth, kMaxWidth].
  void SetElementWidth(std::int32_t width);
  // Property 14: point marker of element 0 (codes at the top of this file).
  void SetElementPointSymbol(std::int32_t symbol);
  // Property 15: filled (true) or hollow (false) markers.
  void SetElementSolidPoint(bool solid);
  // Property 17: the element's name, shown as its legend entry while identification is on.
  void SetElementName(const QString& name);
  // Property 18: shows (true) or hides the legend naming the element. An element without a
  // name has nothing to show, so the legend stays hidden for it.
  void SetElementIdentify(bool identify);
  // Property 22: background of the plot area (inside the axes).
  void SetPlotAreaColor(acquisition::Colorref color);

  // Lays a second curve over element 0: the test spectrum of an identification, points
  // (x[i], y[i]) for i in [0, n), drawn in kTestSpectrumColor and named `name` in the legend,
  // which is then shown beside element 0's entry. The axes widen to the smallest range holding
  // both the range given to SetRange and these points (a double-click returns there). Points
  // that are not finite are left out; n of 0 or less clears it. The next ClearGraph (the start of
  // every ordinary plot) clears it too. Call it after the plotting sequence of the spectrum it
  // is compared with.
  void SetTestSpectrum(const QString& name, const double* x, const double* y, int n);
  void ClearTestSpectrum();

  // Hands the points plotted so far to the chart now instead of on the next event loop pass.
  void flush();
  // Draws the plot as it looks on screen, scaled into `target` (for printing).
  void renderInto(QPainter& painter, const QRectF& target);
  // How many curves have been begun (ClearGraph calls): changes whenever a new curve is drawn.
  std::uint64_t curveCount() const { return curves_; }

  QString caption() const { return caption_; }
  acquisition::Colorref lineColor() const { return lineColor_; }
  acquisition::Colorref pointColor() const { return pointColor_; }
  acquisition::Colorref plotAreaColor() const { return plotAreaColor_; }
  std::int32_t width() const { return width_; }
  std::int32_t pointSymbolCode() const { return pointSymbolCode_; }
  acquisition::PointSymbol pointSymbol() const;
  bool solidPoint() const { return solidPoint_; }
  QString elementName() const { return elementName_; }
  bool identify() const { return identify_; }
  // Whether the legend is shown (identification on and a name to show).
  bool legendShown() const;
  int pointCount() const { return static_cast<int>(points_.size()); }
  // The points of element 0 in plotting order.
  const QList<QPointF>& points() const { return points_; }
  acquisition::AxisRange rangeX() const;
  acquisition::AxisRange rangeY() const;
  // The test spectrum laid over element 0 (empty when none) and its legend name.
  const QList<QPointF>& testPoints() const { return testPoints_; }
  QString testName() const { return testName_; }
  // Zoom, pan and readout.
  acquisition::PlotNavigator& navigator() const { return *navigator_; }
  // The points the chart itself holds (after the hand-over); for tests of the hand-over.
  int drawnPointCount() const;

  QChart* chart() const { return chart_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void applyLinePen();
  void applyMarkers();
  void updateLegend();
  void updateAccessibleDescription();
  void scheduleFlush();
  void setPlottedRange(acquisition::AxisRange x, acquisition::AxisRange y);

  QChart* chart_ = nullptr;  // owned by view_
  QChartView* view_ = nullptr;
  QLineSeries* line_ = nullptr;       // owned by chart_
  QScatterSeries* markers_ = nullptr; // owned by chart_
  QLineSeries* test_ = nullptr;       // owned by chart_
  QValueAxis* axisX_ = nullptr;       // owned by chart_
  QValueAxis* axisY_ = nullptr;       // owned by chart_
  QTimer flushTimer_;
  acquisition::PlotNavigator* navigator_ = nullptr;  // owned by view_

  QList<QPointF> points_;
  QList<QPointF> testPoints_;
  QString testName_;
  bool pending_ = false;
  std::uint64_t curves_ = 0;

  QString caption_;
  acquisition::Colorref lineColor_ = acquisition::rgbColor(0, 0, 0);
  acquisition::Colorref pointColor_ = acquisition::rgbColor(0, 0, 0);
  acquisition::Colorref plotAreaColor_ = acquisition::rgbColor(255, 255, 255);
  std::int32_t width_ = 1;
  std::int32_t pointSymbolCode_ = 0;
  bool solidPoint_ = false;
  QString elementName_;
  bool identify_ = false;
};
