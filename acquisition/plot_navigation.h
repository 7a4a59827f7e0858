#pragma once
// Looking around in the spectrum plot with the mouse and the keyboard, on a chart with one x and
// one y value axis:
//   wheel                         zooms both axes about the point under the pointer, by
//                                 kWheelZoomStep per notch (forward zooms in)
//   left drag                     zooms to the dragged rectangle (a drag shorter than
//                                 kMinDragPixels either way is a click and changes nothing)
//   middle drag, Shift+left drag  pans
//   double-click, Home            returns to the home range (the plotted range)
//   + and -                       zoom about the middle of the plot area
//   arrow keys                    pan by a tenth of the axis
// While the pointer is over the plot area a readout label in its top right corner shows the
// (x, y) value under it. Navigation only moves the axes: the plotted points stay as they are.

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QString>

#include "acquisition/plot_range.h"

QT_BEGIN_NAMESPACE
class QChartView;
class QEvent;
class QKeyEvent;
class QLabel;
class QRubberBand;
class QValueAxis;
QT_END_NAMESPACE

namespace acquisition {

class PlotNavigator : public QObject {
  Q_OBJECT

 public:
  static constexpr double kWheelZoomStep = 0.8;  // span factor of one wheel notch forward
  static constexpr int kMinDragPixels = 5;

  // Watches the viewport of `view`, whose chart shows axes `x` and `y`; all three stay owned by
  // their chart and must outlive the navigator.
  PlotNavigator(QChartView* view, QValueAxis* x, QValueAxis* y);
  ~PlotNavigator() override;

  // The range double-click and Home return to; also sets the axes to it.
  void setHome(AxisRange x, AxisRange y);
  AxisRange homeX() const { return homeX_; }
  AxisRange homeY() const { return homeY_; }

  // The value under viewport pixel `pos` (outside the plot area too, by extension).
  QPointF valueAt(QPointF pos) const;

  // Scales both spans by `factor` (below 1 zooms in) keeping `value` where it is.
  void zoomAbout(QPointF value, double factor);
  // Moves the visible range so that the content follows a drag of `pixels`.
  void panByPixels(QPointF pixels);
  void returnHome();
  // Keys of the list at the top of this file; false for any other key.
  bool handleKey(const QKeyEvent& event);

  // The readout: its text ("x, y" of the last pointer position over the plot area) and whether
  // it is shown.
  QString readoutText() const;
  bool readoutShown() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Drag { kNone, kZoom, kPan };

  bool inPlotArea(QPointF pos) const;
  void setRanges(AxisRange x, AxisRange y);
  void showReadout(QPointF pos);
  void hideReadout();

  QChartView* view_;
  QWidget* viewport_;  // the view's, watched
  QValueAxis* axisX_;
  QValueAxis* axisY_;
  QRubberBand* band_;  // owned by the viewport
  QLabel* readout_;    // owned by the viewport
  AxisRange homeX_, homeY_;
  Drag drag_ = Drag::kNone;
  QPoint dragOrigin_;
  QPoint lastDragPos_;
};

}  // namespace acquisition
