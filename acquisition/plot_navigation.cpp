/*
 * Turns mouse events on the chart's viewport and key presses into new axis ranges, and shows the
 * value under the pointer. The event filter and handleKey lead to zoomAbout, panByPixels or
 * returnHome, and a finished rectangle goes straight to setRanges, which drops a range too narrow
 * to show. The drag state set by a press decides what later moves and the release do, until the
 * release clears it. Pointer positions are viewport pixels, converted to axis values by valueAt.
 */
#include "acquisition/plot_navigation.h"

#include "acquisition/plot_ticks.h"

#include <QChart>
#include <QChartView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRubberBand>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace acquisition {

namespace {

constexpr double kKeyZoomStep = 0.8;
constexpr double kKeyPanFraction = 0.1;
constexpr int kWheelNotch = 120;  // angle delta of one notch, in eighths of a degree
constexpr int kReadoutMargin = 4;

// A span this small relative to its values has run out of digits to show: zooming stops there.
bool spanUsable(AxisRange r) {
  // The floor of 1.0 keeps the limit from vanishing near zero: for 2000..3000 the span must exceed
  // 3e-6, for bounds within -1..1 it must exceed 1e-9.
  const double magnitude = std::max({std::abs(r.min), std::abs(r.max), 1.0});
  return std::isfinite(r.min) && std::isfinite(r.max) && r.span() > magnitude * 1e-9;
}

AxisRange scaled(AxisRange r, double about, double factor) {
  // Both distances from the fixed point shrink alike: 0..100 about 25 with factor 0.8 becomes
  // 5..85, and 25 is still a quarter of the way along.
  return {about - (about - r.min) * factor, about + (r.max - about) * factor};
}

QString valueText(double v) { return QString::number(v, 'g', 6); }

}  // namespace

PlotNavigator::PlotNavigator(QChartView* view, QValueAxis* x, QValueAxis* y)
    : QObject(view), view_(view), viewport_(view->viewport()), axisX_(x), axisY_(y) {
  QWidget* viewport = viewport_;
  band_ = new QRubberBand(QRubberBand::Rectangle, viewport);
  readout_ = new QLabel(viewport);
  readout_->setObjectName(QStringLiteral("plotReadout"));
  readout_->setAccessibleName(tr("Value under the pointer"));
  readout_->setAutoFillBackground(true);
  readout_->setMargin(2);
  // Lets the viewport, and so the event filter, receive mouse events directly even where the label
  // covers it.
  readout_->setAttribute(Qt::WA_TransparentForMouseEvents);
  readout_->hide();
  viewport->setMouseTracking(true);
  viewport->installEventFilter(this);
  homeX_ = {axisX_->min(), axisX_->max()};
  homeY_ = {axisY_->min(), axisY_->max()};
}

// The viewport, a child of the view like this navigator, may be gone already; Qt drops a
// deleted filter from its watched objects by itself.
PlotNavigator::~PlotNavigator() = default;

void PlotNavigator::setHome(AxisRange x, AxisRange y) {
  homeX_ = x;
  homeY_ = y;
  // The plotted range is taken as given, however narrow; only navigation stops at spans it can
  // no longer show.
  setRoundRange(axisX_, x.min, x.max);
  setRoundRange(axisY_, y.min, y.max);
}

QPointF PlotNavigator::valueAt(QPointF pos) const {
  const QPointF scene = view_->viewportTransform().inverted().map(pos);
  const QPointF c = view_->chart()->mapFromScene(scene);
  const QRectF plot = view_->chart()->plotArea();
  // A pixel becomes a fraction of the plot area: a quarter of the width across an axis of 0..1000
  // is 250. Pixel y grows downwards, so fy is taken off the axis maximum. An empty plot area gives
  // values that are not finite, and setRanges refuses a range built from them.
  const double fx = (c.x() - plot.left()) / plot.width();
  const double fy = (c.y() - plot.top()) / plot.height();
  return {axisX_->min() + fx * (axisX_->max() - axisX_->min()),
          axisY_->max() - fy * (axisY_->max() - axisY_->min())};
}

void PlotNavigator::zoomAbout(QPointF value, double factor) {
  if (!(factor > 0.0) || !std::isfinite(factor)) return;
  const AxisRange x{axisX_->min(), axisX_->max()};
  const AxisRange y{axisY_->min(), axisY_->max()};
  setRanges(scaled(x, value.x(), factor), scaled(y, value.y(), factor));
}

void PlotNavigator::panByPixels(QPointF pixels) {
  const QRectF plot = view_->chart()->plotArea();
  if (plot.width() <= 0 || plot.height() <= 0) return;
  // Dragging 50 pixels right on a plot 500 wide showing 0..1000 gives dx = 100 and the new range
  // -100..900.
  const double dx = pixels.x() / plot.width() * (axisX_->max() - axisX_->min());
  const double dy = pixels.y() / plot.height() * (axisY_->max() - axisY_->min());
  // Content dragged right shows smaller x values; dragged down (screen y grows) larger y values.
  setRanges({axisX_->min() - dx, axisX_->max() - dx}, {axisY_->min() + dy, axisY_->max() + dy});
}

void PlotNavigator::returnHome() { setRanges(homeX_, homeY_); }

bool PlotNavigator::handleKey(const QKeyEvent& event) {
  const QRectF plot = view_->chart()->plotArea();
  // valueAt expects viewport pixels, so the centre goes from chart to scene to viewport first.
  const QPointF middle = valueAt(view_->viewportTransform().map(view_->chart()->mapToScene(plot.center())));
  switch (event.key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomAbout(middle, kKeyZoomStep); return true;
    case Qt::Key_Minus: zoomAbout(middle, 1.0 / kKeyZoomStep); return true;
    case Qt::Key_Home: returnHome(); return true;
    // Arrows name the way the view moves, so the content is pushed the opposite way: Left pushes
    // it right, and 0..1000 becomes -100..900.
    case Qt::Key_Left: panByPixels({plot.width() * kKeyPanFraction, 0}); return true;
    case Qt::Key_Right: panByPixels({-plot.width() * kKeyPanFraction, 0}); return true;
    case Qt::Key_Up: panByPixels({0, plot.height() * kKeyPanFraction}); return true;
    case Qt::Key_Down: panByPixels({0, -plot.height() * kKeyPanFraction}); return true;
    default: return false;
  }
}

QString PlotNavigator::readoutText() const { return readout_->text(); }

bool PlotNavigator::readoutShown() const { return readout_->isVisible(); }

bool PlotNavigator::inPlotArea(QPointF pos) const {
  const QPointF scene = view_->viewportTransform().inverted().map(pos);
  return view_->chart()->plotArea().contains(view_->chart()->mapFromScene(scene));
}

// Each axis is judged alone: one at its limit keeps its range while the other still changes.
void PlotNavigator::setRanges(AxisRange x, AxisRange y) {
  if (spanUsable(x)) setRoundRange(axisX_, x.min, x.max);
  if (spanUsable(y)) setRoundRange(axisY_, y.min, y.max);
}

void PlotNavigator::showReadout(QPointF pos) {
  const QPointF v = valueAt(pos);
  readout_->setText(QStringLiteral("x %1 cm⁻¹, y %2 counts").arg(valueText(v.x()), valueText(v.y())));
  readout_->adjustSize();
  const QRectF plot = view_->chart()->plotArea();
  const QPointF topRight = view_->viewportTransform().map(view_->chart()->mapToScene(plot.topRight()));
  readout_->move(static_cast<int>(topRight.x()) - readout_->width() - kReadoutMargin,
                 static_cast<int>(topRight.y()) + kReadoutMargin);
  readout_->show();
}

void PlotNavigator::hideReadout() { readout_->hide(); }

bool PlotNavigator::eventFilter(QObject* watched, QEvent* event) {
  // Compared with the viewport kept at the start: while the view is being destroyed its children
  // still send events here, and the view is no longer a scroll area to ask.
  if (watched != viewport_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      // Forward by 120 is one notch and scales the spans by 0.8, forward by 240 gives 0.64, and
      // back by 120 gives 1.25. Smaller deltas, as touchpads send, count as part of a notch.
      const double notches = wheel->angleDelta().y() / static_cast<double>(kWheelNotch);
      if (notches == 0.0 || !inPlotArea(wheel->position())) return false;
      zoomAbout(valueAt(wheel->position()), std::pow(kWheelZoomStep, notches));
      showReadout(wheel->position());
      return true;
    }
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (!inPlotArea(mouse->position())) return false;
      const bool pan = mouse->button() == Qt::MiddleButton ||
                       (mouse->button() == Qt::LeftButton && mouse->modifiers() & Qt::ShiftModifier);
      if (pan) {
        drag_ = Drag::kPan;
      } else if (mouse->button() == Qt::LeftButton) {
        drag_ = Drag::kZoom;
        band_->setGeometry(QRect(mouse->position().toPoint(), QSize()));
        band_->show();
      } else {
        return false;
      }
      dragOrigin_ = lastDragPos_ = mouse->position().toPoint();
      return true;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint pos = mouse->position().toPoint();
      if (drag_ == Drag::kPan) {
        // Only the step since the last move is panned, as the axes already hold the earlier ones:
        // moves to 10 and then 25 pixels pan by 10 and 15.
        panByPixels(pos - lastDragPos_);
        lastDragPos_ = pos;
      } else if (drag_ == Drag::kZoom) {
        band_->setGeometry(QRect(dragOrigin_, pos).normalized());
      }
      if (inPlotArea(pos)) showReadout(pos);
      else hideReadout();
      return drag_ != Drag::kNone;
    }
    case QEvent::MouseButtonRelease: {
      if (drag_ == Drag::kNone) return false;
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint pos = mouse->position().toPoint();
      if (drag_ == Drag::kZoom) {
        band_->hide();
        // Both sides must reach the limit, so a drag of 200 by 3 pixels leaves the axes alone.
        if (std::abs(pos.x() - dragOrigin_.x()) >= kMinDragPixels &&
            std::abs(pos.y() - dragOrigin_.y()) >= kMinDragPixels) {
          // Both corners are converted before setRanges moves the axes, since valueAt reads the
          // current ranges. Sorting the values lets the drag run in any direction.
          const QPointF a = valueAt(dragOrigin_), b = valueAt(pos);
          setRanges({std::min(a.x(), b.x()), std::max(a.x(), b.x())},
                    {std::min(a.y(), b.y()), std::max(a.y(), b.y())});
        }
      } else {
        panByPixels(pos - lastDragPos_);
      }
      drag_ = Drag::kNone;
      return true;
    }
    case QEvent::MouseButtonDblClick: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton || !inPlotArea(mouse->position())) return false;
      // Qt sends the press and release of the first click before this event, and that short drag
      // changes nothing. The second release then finds no drag and is passed on.
      returnHome();
      return true;
    }
    case QEvent::Leave:
      hideReadout();
      return false;
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace acquisition
