/*
 * Paints a push button by hand once it has been given a shade or a multi-line caption, and leaves
 * the drawing to the stock button until then. The setters only store values and ask for a repaint;
 * paintEvent derives all colours from them and the palette. It works from back to front: gradient,
 * grain, edges, focus mark and caption, each drawn over the one before.
 */
#include "platform/widgets/shade_button.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <algorithm>

namespace platform {
namespace {

// For example 0x00C08040 gives red 64, green 128 and blue 192.
QColor fromColorRef(std::uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Mixes the blend colour into the button face: `coloring` 0 keeps the face, 10 or more gives the
// blend colour itself (the kit takes the value in tens).
QColor tint(const QColor& face, const QColor& blend, int coloring) {
  // With `coloring` 5, t is 0.5, so a face channel of 200 and a blend channel of 100 meet at 150.
  double t = std::clamp(coloring, 0, 10) / 10.0;
  return QColor::fromRgbF(face.redF() + (blend.redF() - face.redF()) * t,
                          face.greenF() + (blend.greenF() - face.greenF()) * t,
                          face.blueF() + (blend.blueF() - face.blueF()) * t);
}

// `percent` is an amount added to each 0..255 channel, capped at 255: 100 with 40 gives 140, and
// 230 gives 255.
QColor lighter(const QColor& c, int percent) {
  return QColor(std::min(255, c.red() + percent), std::min(255, c.green() + percent),
                std::min(255, c.blue() + percent));
}

}  // namespace

ShadeButton::ShadeButton(QWidget* parent) : QPushButton(parent) {
  setAutoDefault(false);
  setAttribute(Qt::WA_Hover);
}

void ShadeButton::setShade(int style, int granularity, int highlight, int coloring, std::uint32_t blend) {
  shade_ = {style, granularity, highlight, coloring, blend};
  shaded_ = true;
  update();
}

void ShadeButton::paintEvent(QPaintEvent* event) {
  if (!shaded_ && !multiLine_) {
    QPushButton::paintEvent(event);
    return;
  }
  QPainter p(this);
  QRect r = rect().adjusted(0, 0, -1, -1);
  QColor face = palette().button().color();
  QColor base = shaded_ ? tint(face, fromColorRef(shade_.blend), shade_.coloring) : face;
  if (underMouse() && isEnabled()) base = lighter(base, shade_.highlight);

  QLinearGradient g;
  // Styles repeat in fours: 5 draws like 1 and 6 like 2, while 0, 3, 4, 7 and 8 all take the
  // vertical default.
  switch (shade_.style % 4) {
    case 1: g = QLinearGradient(r.topLeft(), r.bottomRight()); break;   // diagonal
    case 2: g = QLinearGradient(r.topLeft(), r.topRight()); break;      // horizontal
    default: g = QLinearGradient(r.topLeft(), r.bottomLeft()); break;   // vertical
  }
  g.setColorAt(0.0, lighter(base, 40));
  g.setColorAt(0.5, base);
  g.setColorAt(1.0, base.darker(115));
  p.fillRect(r, g);

  // The grain: a fixed speckle whose strength is the granularity.
  if (shaded_ && shade_.granularity > 0) {
    QColor grain = base.darker(100 + shade_.granularity);
    grain.setAlpha(60);
    p.setPen(grain);
    // Row 1 starts at x = 2 and row 4 at x = 1, so neighbouring rows are offset and the dots form
    // no columns.
    for (int y = 1; y < r.height(); y += 3)
      for (int x = 1 + (y % 2); x < r.width(); x += 4) p.drawPoint(x, y);
  }

  // Pressed and checked look alike: the light and dark edges change places and the caption moves
  // one pixel down and right.
  bool sunken = isDown() || isChecked();
  p.setPen(sunken ? base.darker(160) : lighter(base, 60));
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(sunken ? lighter(base, 60) : base.darker(160));
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
  if (hasFocus()) {
    p.setPen(QPen(palette().buttonText().color(), 1, Qt::DotLine));
    p.drawRect(r.adjusted(3, 3, -3, -3));
  }

  p.setPen(isEnabled() ? palette().buttonText().color() : palette().color(QPalette::Disabled, QPalette::ButtonText));
  QRect textRect = captionRect().translated(sunken ? 1 : 0, sunken ? 1 : 0);
  // A multi-line caption wraps at its blanks; runs of blanks are the caption's own layout.
  QString caption = text();
  if (multiLine_) caption = caption.simplified();
  p.drawText(textRect, Qt::AlignCenter | (multiLine_ ? Qt::TextWordWrap : 0), caption);
}

}  // namespace platform
