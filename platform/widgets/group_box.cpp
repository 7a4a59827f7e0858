#include "platform/widgets/group_box.h"

#include <QPainter>
#include <qdrawutil.h>
#include <algorithm>

namespace platform {
namespace {

// The caption starts this many average characters in from the left edge and keeps half a
// character of background on each side, so the top line stops short of the text.
constexpr double kIndentCharacters = 1.0;
constexpr double kPaddingCharacters = 0.5;

}  // namespace

GroupBox::GroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

int GroupBox::topLine() const { return captionRect().center().y(); }

QRect GroupBox::captionRect() const {
  const QFontMetrics m = fontMetrics();
  const int indent = static_cast<int>(m.averageCharWidth() * kIndentCharacters);
  const int padding = static_cast<int>(m.averageCharWidth() * kPaddingCharacters);
  const int room = std::max(0, width() - 2 * indent);
  const int textWidth = title().isEmpty() ? 0 : m.horizontalAdvance(title()) + 2 * padding;
  return QRect(indent, 0, std::min(textWidth, room), m.boundingRect(rect(), Qt::AlignLeft | Qt::AlignTop, "Ag").height());
}

void GroupBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // An etched frame, drawn here: the styles' group-box frames leave room for a caption above it.
  qDrawShadeRect(&p, rect().adjusted(0, topLine(), 0, 0), palette(), true, 1, 0);
  if (title().isEmpty()) return;
  const QRect caption = captionRect();
  p.fillRect(caption, palette().window());
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
  p.drawText(caption, Qt::AlignCenter | Qt::TextSingleLine, title());
}

}  // namespace platform
