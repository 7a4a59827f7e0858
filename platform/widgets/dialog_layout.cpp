#include "platform/widgets/dialog_layout.h"

#include <QWidget>
#include <algorithm>

namespace platform {
namespace {

// One axis of a rectangle from `start`, `length` long, with `extra` pixels more (or fewer) on
// that axis of the client area.
void follow(int& start, int& length, int line, int extra) {
  if (line < 0 || start + length <= line) return;
  if (start >= line) {
    start += extra;
  } else {
    length += extra;
  }
}

// How much smaller than `base` the client area may get along one axis: no control crossing the
// line may lose more than half of its length.
int largestShrink(const std::vector<QRect>& crossing, bool horizontal, int base) {
  int shrink = base;
  for (const QRect& r : crossing) shrink = std::min(shrink, (horizontal ? r.width() : r.height()) / 2);
  return shrink;
}

}  // namespace

DialogLayout::DialogLayout(QSize base, int stretchX, int stretchY)
    : base_(base), stretchX_(stretchX), stretchY_(stretchY) {}

void DialogLayout::add(QWidget* widget, const QRect& geometry) { entries_.push_back({widget, geometry}); }

void DialogLayout::replace(QWidget* widget, QWidget* replacement) {
  for (Entry& e : entries_)
    if (e.widget == widget) e.widget = replacement;
}

QRect DialogLayout::place(const QRect& geometry, QSize size) const {
  int x = geometry.x(), y = geometry.y(), width = geometry.width(), height = geometry.height();
  follow(x, width, stretchX_, size.width() - base_.width());
  follow(y, height, stretchY_, size.height() - base_.height());
  return {x, y, std::max(1, width), std::max(1, height)};
}

void DialogLayout::apply(QSize size) const {
  for (const Entry& e : entries_) e.widget->setGeometry(place(e.geometry, size));
}

QSize DialogLayout::minimum() const {
  std::vector<QRect> acrossX, acrossY;
  for (const Entry& e : entries_) {
    const QRect& r = e.geometry;
    if (stretchX_ >= 0 && r.left() < stretchX_ && r.left() + r.width() > stretchX_) acrossX.push_back(r);
    if (stretchY_ >= 0 && r.top() < stretchY_ && r.top() + r.height() > stretchY_) acrossY.push_back(r);
  }
  const int width = stretchX_ < 0 ? base_.width() : base_.width() - largestShrink(acrossX, true, base_.width() / 2);
  const int height =
      stretchY_ < 0 ? base_.height() : base_.height() - largestShrink(acrossY, false, base_.height() / 2);
  return {width, height};
}

}  // namespace platform
