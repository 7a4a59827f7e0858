#pragma once
// A group box drawn the way dialog templates mean it: the frame fills the control's rectangle
// with its top line through the middle of the caption, and the caption interrupts that line near
// its left end. (Qt's styles put the caption above the frame, outside the template rectangle.)

#include <QGroupBox>

namespace platform {

class GroupBox : public QGroupBox {
  Q_OBJECT
 public:
  explicit GroupBox(const QString& title, QWidget* parent = nullptr);

  // Where the caption is drawn, in the box's own pixels: on the top line, inside the box.
  QRect captionRect() const;
  // The row of the frame's top line.
  int topLine() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace platform
