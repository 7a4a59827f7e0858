/*
 * Collects plotted points in a list and lets the chart catch up later. PlotXY and ClearGraph
 * change points_ at once and mark it pending; flush hands the list to the line and, when shown,
 * the markers, and runs from the zero-delay timer, a paint of the chart's viewport or renderInto.
 * Style setters store their value and restyle the chart immediately. Ranges pass through
 * setPlottedRange to the navigator, which keeps them as the home range. Legend and accessible
 * description are derived from the current state, so code that changes this state must call their
 * update helpers.
 */
#include "acquisition/ntgraphctrl1.h"

#include "acquisition/plot_navigation.h"
#include "acquisition/plot_ticks.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QScatterSeries>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace acquisition {

// Red comes from the lowest byte: 0x2222B2 gives red 0xB2 = 178, green 34 and blue 34. QColor's
// own integer form has red and blue the other way round, so the value cannot be passed to it
// directly.
QColor toQColor(Colorref color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>(color >> 8 & 0xFF),
                static_cast<int>(color >> 16 & 0xFF));
}

PointSymbol pointSymbolFromCode(std::int32_t code) {
  // The range test relies on the enumerators running from 0 to kPentagon without gaps; a symbol
  // added after kPentagon needs this bound moved. Codes such as -1 or 8 fall through to the
  // circle.
  if (code >= 0 && code <= static_cast<std::int32_t>(PointSymbol::kPentagon))
    return static_cast<PointSymbol>(code);
  return PointSymbol::kCircle;
}

}  // namespace acquisition

namespace {

using acquisition::AxisRange;
using acquisition::PointSymbol;

// The control's stored fonts: Arial 9.75 point for the caption, 8.25 point for the axes.
constexpr double kCaptionPointSize = 9.75;
constexpr double kAxisPointSize = 8.25;
constexpr qreal kDotSize = 3.0;
constexpr qreal kMarkerSize = 7.0;

QFont arial(double pointSize) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSizeF(pointSize);
  font.setWeight(QFont::Normal);
  return font;
}

// Equal bounds would give the axis no extent; widen them around the value instead.
std::pair<double, double> usableBounds(double low, double high) {
  if (low > high) std::swap(low, high);
  if (low == high) {
    // 200 and 200 become 190 and 210; 0 and 0 become -1 and 1. The absolute value keeps the order
    // right for negatives (-200 gives -210 to -190), and the DBL_MAX limits stop the widening from
    // reaching infinity.
    const double half = low == 0.0 ? 1.0 : std::abs(low) * 0.05;
    low = std::max(low - half, -DBL_MAX);
    high = std::min(high + half, DBL_MAX);
  }
  return {low, high};
}

QScatterSeries::MarkerShape shapeOf(PointSymbol symbol) {
  switch (symbol) {
    case PointSymbol::kSquare: return QScatterSeries::MarkerShapeRectangle;
    case PointSymbol::kTriangle: return QScatterSeries::MarkerShapeTriangle;
    case PointSymbol::kDiamond: return QScatterSeries::MarkerShapeRotatedRectangle;
    case PointSymbol::kStar: return QScatterSeries::MarkerShapeStar;
    case PointSymbol::kPentagon: return QScatterSeries::MarkerShapePentagon;
    // Takes in kDot as well as kCircle: a dot is a circle that applyMarkers draws smaller and
    // always filled.
    default: return QScatterSeries::MarkerShapeCircle;
  }
}

}  // namespace

CNtgraphctrl1::CNtgraphctrl1(QWidget* parent) : QWidget(parent) {
  chart_ = new QChart();
  chart_->setAnimationOptions(QChart::NoAnimation);
  chart_->setBackgroundRoundness(0);
  chart_->setDropShadowEnabled(false);
  chart_->setMargins(QMargins(4, 4, 4, 4));
  chart_->setTitleFont(arial(kCaptionPointSize));
  chart_->setPlotAreaBackgroundVisible(true);
  chart_->legend()->setFont(arial(kAxisPointSize));
  chart_->legend()->setAlignment(Qt::AlignTop);

  line_ = new QLineSeries(chart_);
  markers_ = new QScatterSeries(chart_);
  test_ = new QLineSeries(chart_);
  chart_->addSeries(line_);
  chart_->addSeries(markers_);
  chart_->addSeries(test_);
  QPen testPen(acquisition::toQColor(acquisition::kTestSpectrumColor));
  testPen.setWidthF(1.0);
  test_->setPen(testPen);

  axisX_ = new QValueAxis(chart_);
  axisY_ = new QValueAxis(chart_);
  for (QValueAxis* axis : {axisX_, axisY_}) {
    axis->setLabelFormat(QStringLiteral("%g"));
    axis->setLabelsFont(arial(kAxisPointSize));
    axis->setTitleFont(arial(kAxisPointSize));
    axis->setRange(0.0, 1.0);
    acquisition::useRoundTicks(axis);
  }
  axisX_->setTitleText(QStringLiteral("Raman shift (cm⁻¹)"));
  axisY_->setTitleText(QStringLiteral("Intensity (counts)"));
  chart_->addAxis(axisX_, Qt::AlignBottom);
  chart_->addAxis(axisY_, Qt::AlignLeft);
  // A series can be attached only to an axis when both already belong to the chart, so this
  // follows the addSeries and addAxis calls.
  for (QXYSeries* series : {static_cast<QXYSeries*>(line_), static_cast<QXYSeries*>(markers_),
                            static_cast<QXYSeries*>(test_)}) {
    series->attachAxis(axisX_);
    series->attachAxis(axisY_);
  }

  view_ = new QChartView(chart_, this);
  view_->setRenderHint(QPainter::Antialiasing, true);
  // Keeps keyboard focus on this widget instead of the view, so that key presses arrive in
  // keyPressEvent and can be passed to the navigator.
  view_->setFocusPolicy(Qt::NoFocus);
  view_->viewport()->installEventFilter(this);
  navigator_ = new acquisition::PlotNavigator(view_, axisX_, axisY_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  setFocusPolicy(Qt::TabFocus);

  flushTimer_.setSingleShot(true);
  flushTimer_.setInterval(0);
  connect(&flushTimer_, &QTimer::timeout, this, &CNtgraphctrl1::flush);

  // Brings the chart in line with the member defaults. These calls use the series, the legend and
  // the axes, so they stay at the end of the constructor.
  applyLinePen();
  applyMarkers();
  SetPlotAreaColor(plotAreaColor_);
  SetCaption(QString());
  updateLegend();
}

CNtgraphctrl1::~CNtgraphctrl1() {
  // The view outlives this part of the object while QWidget deletes its children.
  view_->viewport()->removeEventFilter(this);
}

void CNtgraphctrl1::SetRange(double xmin, double xmax, double ymin, double ymax) {
  // Tested before anything changes, so a bad bound leaves both axes alone. A NaN would slip
  // through usableBounds, since its comparisons are all false.
  if (!std::isfinite(xmin) || !std::isfinite(xmax) || !std::isfinite(ymin) ||
      !std::isfinite(ymax))
    return;
  const auto [x0, x1] = usableBounds(xmin, xmax);
  const auto [y0, y1] = usableBounds(ymin, ymax);
  setPlottedRange({x0, x1}, {y0, y1});
}

void CNtgraphctrl1::ClearGraph() {
  points_.clear();
  ++curves_;
  // Comes after points_ is emptied because it also refreshes the accessible description, which
  // then reports that nothing is plotted. The line on the chart itself is emptied by the scheduled
  // flush.
  ClearTestSpectrum();
  scheduleFlush();
}

void CNtgraphctrl1::renderInto(QPainter& painter, const QRectF& target) {
  // Rendering the scene sends no paint event to the viewport, so eventFilter would not hand over
  // waiting points here.
  flush();
  // The chart's scene, not the view: it draws the same whether or not the widget is on screen.
  chart_->scene()->render(&painter, target, chart_->sceneBoundingRect(), Qt::IgnoreAspectRatio);
}

void CNtgraphctrl1::SetTestSpectrum(const QString& name, const double* x, const double* y, int n) {
  testPoints_.clear();
  for (int i = 0; i < n; ++i)
    if (std::isfinite(x[i]) && std::isfinite(y[i])) testPoints_.append(QPointF(x[i], y[i]));
  // Reached for n of 0 or less and also when every point was dropped as not finite.
  if (testPoints_.isEmpty()) {
    ClearTestSpectrum();
    return;
  }
  testName_ = name;
  test_->setName(name);
  test_->replace(testPoints_);
  test_->setVisible(true);
  // Starts from the home range, not the visible one, so a zoom in progress does not affect the
  // result. A home x range of 100 to 3200 with test points from 50 to 3000 becomes 50 to 3200.
  AxisRange rx = navigator_->homeX(), ry = navigator_->homeY();
  for (const QPointF& p : testPoints_) {
    rx = {std::min(rx.min, p.x()), std::max(rx.max, p.x())};
    ry = {std::min(ry.min, p.y()), std::max(ry.max, p.y())};
  }
  setPlottedRange(rx, ry);
  updateLegend();
}

void CNtgraphctrl1::ClearTestSpectrum() {
  testPoints_.clear();
  testName_.clear();
  test_->clear();
  test_->setVisible(false);
  updateLegend();
  updateAccessibleDescription();
}

void CNtgraphctrl1::PlotXY(double X, double Y, std::int16_t ElementID) {
  // A skipped point leaves no gap: the line joins its neighbours directly.
  if (ElementID != 0 || !std::isfinite(X) || !std::isfinite(Y)) return;
  points_.append(QPointF(X, Y));
  scheduleFlush();
}

void CNtgraphctrl1::SetCaption(const QString& caption) {
  caption_ = caption;
  chart_->setTitle(caption);
  setAccessibleName(caption.isEmpty() ? tr("Spectrum plot") : tr("%1 plot").arg(caption));
}

void CNtgraphctrl1::SetElementLineColor(acquisition::Colorref color) {
  lineColor_ = color;
  applyLinePen();
}

void CNtgraphctrl1::SetElementPointColor(acquisition::Colorref color) {
  pointColor_ = color;
  applyMarkers();
}

void CNtgraphctrl1::SetElementWidth(std::int32_t width) {
  // The limited value is what gets stored, so after a request for 100 width() returns 32, and
  // after 0 it returns 1.
  width_ = std::clamp(width, kMinWidth, kMaxWidth);
  applyLinePen();
}

void CNtgraphctrl1::SetElementPointSymbol(std::int32_t symbol) {
  // Stored as given, unlike the width: after code 12 pointSymbolCode() returns 12 while
  // pointSymbol() returns kCircle.
  pointSymbolCode_ = symbol;
  applyMarkers();
}

void CNtgraphctrl1::SetElementSolidPoint(bool solid) {
  solidPoint_ = solid;
  applyMarkers();
}

void CNtgraphctrl1::SetElementName(const QString& name) {
  elementName_ = name;
  line_->setName(name);
  updateLegend();
}

void CNtgraphctrl1::SetElementIdentify(bool identify) {
  identify_ = identify;
  updateLegend();
}

void CNtgraphctrl1::SetPlotAreaColor(acquisition::Colorref color) {
  plotAreaColor_ = color;
  chart_->setPlotAreaBackgroundBrush(acquisition::toQColor(color));
}

void CNtgraphctrl1::flush() {
  // An early flush, from a paint or renderInto, makes the timer's turn unnecessary.
  flushTimer_.stop();
  if (!pending_) return;
  // Cleared before the chart is touched, so a flush arriving during the updates below returns at
  // once.
  pending_ = false;
  // replace() takes the whole list in one step (one geometry update), and QList shares its
  // buffer with points_ until the next PlotXY.
  line_->replace(points_);
  if (markers_->isVisible())
    markers_->replace(points_);
  else if (markers_->count() > 0)
    markers_->clear();
  updateAccessibleDescription();
}

acquisition::PointSymbol CNtgraphctrl1::pointSymbol() const {
  return acquisition::pointSymbolFromCode(pointSymbolCode_);
}

bool CNtgraphctrl1::legendShown() const { return chart_->legend()->isVisible(); }

AxisRange CNtgraphctrl1::rangeX() const { return {axisX_->min(), axisX_->max()}; }

AxisRange CNtgraphctrl1::rangeY() const { return {axisY_->min(), axisY_->max()}; }

// Lags behind pointCount() until a flush: straight after the first 1581 PlotXY calls it can still
// be 0.
int CNtgraphctrl1::drawnPointCount() const { return line_->count(); }

bool CNtgraphctrl1::eventFilter(QObject* watched, QEvent* event) {
  // A render() or grab() paints the chart at once, possibly before the zero-delay timer had its
  // turn: hand the points over first so the picture is current. The chart's viewport is the
  // place to catch it; this widget itself is skipped, being covered by the view.
  if (watched == view_->viewport() && event->type() == QEvent::Paint) flush();
  // The event is passed on, not consumed, so the view still does its painting.
  return QWidget::eventFilter(watched, event);
}

void CNtgraphctrl1::keyPressEvent(QKeyEvent* event) {
  if (navigator_->handleKey(*event)) {
    event->accept();
    return;
  }
  // Keys the navigator does not use get the default handling, which lets them travel on to the
  // parent widget.
  QWidget::keyPressEvent(event);
}

void CNtgraphctrl1::setPlottedRange(AxisRange x, AxisRange y) {
  // Set before the description is rebuilt, because that text reads its bounds from the axes.
  navigator_->setHome(x, y);
  updateAccessibleDescription();
}

void CNtgraphctrl1::applyLinePen() {
  QPen pen(acquisition::toQColor(lineColor_));
  pen.setWidthF(static_cast<qreal>(width_));
  pen.setCapStyle(Qt::RoundCap);
  // Round joins keep a wide line from growing long spikes at narrow peaks, as mitred joins would.
  pen.setJoinStyle(Qt::RoundJoin);
  line_->setPen(pen);
}

void CNtgraphctrl1::applyMarkers() {
  const PointSymbol symbol = pointSymbol();
  const QColor color = acquisition::toQColor(pointColor_);
  // Read before setVisible changes it; the end of the method needs to know whether the markers
  // were hidden until now.
  const bool wasVisible = markers_->isVisible();
  markers_->setVisible(symbol != PointSymbol::kNone);
  updateLegend();
  if (symbol == PointSymbol::kNone) {
    // Hidden markers would still be laid out for every point; keep none.
    if (markers_->count() > 0) markers_->clear();
    return;
  }
  markers_->setMarkerShape(shapeOf(symbol));
  markers_->setMarkerSize(symbol == PointSymbol::kDot ? kDotSize : kMarkerSize);
  const bool filled = solidPoint_ || symbol == PointSymbol::kDot;
  markers_->setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
  QPen outline(color);
  outline.setWidthF(1.0);
  markers_->setPen(outline);
  // Hidden markers hold no points, so on becoming visible they need the whole list again even if
  // no point was added. Going from symbol 0 to 2 after 1581 points makes the next flush hand all
  // 1581 to them.
  if (!wasVisible) {
    pending_ = true;
    scheduleFlush();
  }
}

void CNtgraphctrl1::updateLegend() {
  const bool test = !testPoints_.isEmpty();
  // Identification and a name are both needed. With neither a named element nor a test spectrum
  // the legend disappears; with a test spectrum it shows both curves even while identification is
  // off.
  const bool named = identify_ && !elementName_.isEmpty();
  // A test spectrum is always named, beside element 0, so the two curves can be told apart.
  chart_->legend()->setVisible(named || test);
  for (QLegendMarker* marker : chart_->legend()->markers(line_)) marker->setVisible(named || test);
  for (QLegendMarker* marker : chart_->legend()->markers(test_)) marker->setVisible(test);
  // The markers belong to element 0's line, which the legend names once; the chart shows a
  // series' entry again whenever the series is shown, so this is repeated after every change.
  for (QLegendMarker* marker : chart_->legend()->markers(markers_)) marker->setVisible(false);
}

void CNtgraphctrl1::updateAccessibleDescription() {
  if (points_.isEmpty()) {
    setAccessibleDescription(tr("No spectrum plotted"));
    return;
  }
  // Counts points_ rather than the chart's points, so points awaiting a flush are included. Bounds
  // are given to six significant digits.
  QString description = tr("%1 points; x axis %2 to %3, y axis %4 to %5")
                            .arg(points_.size())
                            .arg(axisX_->min(), 0, 'g', 6)
                            .arg(axisX_->max(), 0, 'g', 6)
                            .arg(axisY_->min(), 0, 'g', 6)
                            .arg(axisY_->max(), 0, 'g', 6);
  if (!testPoints_.isEmpty()) description += tr("; test spectrum %1 laid over it").arg(testName_);
  setAccessibleDescription(description);
}

void CNtgraphctrl1::scheduleFlush() {
  pending_ = true;
  // A timer already running is left alone, so a burst of 1581 PlotXY calls leads to a single
  // timeout and one hand-over.
  if (!flushTimer_.isActive()) flushTimer_.start();
}
