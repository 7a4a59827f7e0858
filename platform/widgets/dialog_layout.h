#pragma once
// How the controls of a resizable dialog follow its size. A template may name a stretch line
// across each axis (DialogTemplate::stretchX, stretchY); when the client area is wider or taller
// than the template's, a control wholly before the line keeps its place, one wholly beyond it
// moves by the difference, and one that crosses it grows by the difference. So one line through
// the plot and one through the lists give them all the room, and everything else keeps its size
// and its distance from the edge it belongs to. A smaller client area works the same way, down to
// the size at which a control that crosses a line would have half its template size left.

#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace platform {

class DialogLayout {
 public:
  // `base` is the client area's size at the template's size; the lines are in the same pixels,
  // -1 for none (that axis then never changes).
  DialogLayout(QSize base, int stretchX, int stretchY);

  // `widget` follows the layout from `geometry`, its place at the template's size.
  void add(QWidget* widget, const QRect& geometry);
  // `replacement` takes `widget`'s place and rule.
  void replace(QWidget* widget, QWidget* replacement);
  // Puts every widget where it belongs in a client area of `size`.
  void apply(QSize size) const;
  // The smallest client area the layout allows.
  QSize minimum() const;
  // Where `geometry` (at the template's size) goes in a client area of `size`.
  QRect place(const QRect& geometry, QSize size) const;

 private:
  struct Entry {
    QWidget* widget;
    QRect geometry;
  };
  QSize base_;
  int stretchX_, stretchY_;
  std::vector<Entry> entries_;
};

}  // namespace platform
