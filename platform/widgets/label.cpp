/*
 * Paints wrapped plain text and takes over from QLabel only when the text is too long for the
 * label. textFits makes that choice for both handlers: event offers the whole text as a tooltip
 * when it is cut, and paintEvent lays out and draws the lines itself.
 */
#include "platform/widgets/label.h"

#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>

namespace platform {

Label::Label(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

bool Label::textFits() const {
  const QRect area = contentsRect();
  // A single long word can't wrap at a blank and may stick out sideways, so the width is checked
  // as well as the height.
  const QRect needed = fontMetrics().boundingRect(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text());
  return needed.width() <= area.width() && needed.height() <= area.height();
}

bool Label::event(QEvent* event) {
  // A tooltip set explicitly goes on to QLabel, which shows it as usual.
  if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (textFits() || text().isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), text(), this);
    }
    return true;
  }
  return QLabel::event(event);
}

void Label::paintEvent(QPaintEvent* event) {
  if (textFits()) {
    QLabel::paintEvent(event);
    return;
  }
  const QRect area = contentsRect();
  const QFontMetrics m = fontMetrics();
  const QString shown = text();
  // A height of 50 with a line spacing of 16 gives 3 lines and leaves 2 pixels empty.
  const int lines = std::max(1, area.height() / m.lineSpacing());

  // The lines as the label would wrap them; the last one that fits takes the rest of the text,
  // cut short.
  QTextLayout layout(shown, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QPainter p(this);
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  for (int k = 0; k < lines; ++k) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(area.width());
    const bool last = k == lines - 1;
    // The last line takes everything from its start onwards; simplified turns line breaks in that
    // rest into blanks, as it is drawn on one line.
    const QString piece = last ? m.elidedText(shown.mid(line.textStart()).simplified(), Qt::ElideRight, area.width())
                               : shown.mid(line.textStart(), line.textLength());
    p.drawText(QPoint(area.left(), area.top() + k * m.lineSpacing() + m.ascent()), piece);
  }
  layout.endLayout();
}

}  // namespace platform
