#pragma once
// Static text of a dialog. Text that fits the label's rectangle shows as QLabel shows it (left,
// top, wrapped at blanks). Text set at run time that is longer (a status line's message) shows
// the lines that fit whole, the last of them cut short with "…", and the whole text as the
// label's tooltip: never half a line at the bottom edge.

#include <QLabel>

namespace platform {

class Label : public QLabel {
  Q_OBJECT
 public:
  explicit Label(const QString& text, QWidget* parent = nullptr);

  // Whether the whole text fits the label's contents rectangle.
  bool textFits() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace platform
