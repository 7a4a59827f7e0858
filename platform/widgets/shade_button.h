#pragma once
// A push button drawn with a shaded face: a blend colour spread over the face in one of several
// shade styles, with a grain and a highlight. Multi-line buttons wrap their caption.

#include <QPushButton>
#include <cstdint>

namespace platform {

// Colours are Windows COLORREF values: red in the lowest byte, then green, then blue.
constexpr std::uint32_t rgb(int r, int g, int b) {
  return static_cast<std::uint32_t>(r & 0xFF) | (static_cast<std::uint32_t>(g & 0xFF) << 8) |
         (static_cast<std::uint32_t>(b & 0xFF) << 16);
}

struct ShadeSettings {
  int style = 0;        // 0..8: noise, diagonal, horizontal, vertical, soft bump, hard bump, metal...
  int granularity = 8;  // grain strength
  int highlight = 10;   // brightness of the highlight
  int coloring = 0;     // how strongly the blend colour tints the face, 0..100 (in tens)
  std::uint32_t blend = rgb(192, 192, 192);
};

class ShadeButton : public QPushButton {
  Q_OBJECT
 public:
  explicit ShadeButton(QWidget* parent = nullptr);

  void setShade(int style, int granularity, int highlight, int coloring, std::uint32_t blend);
  const ShadeSettings& shade() const { return shade_; }
  void setMultiLine(bool on) { multiLine_ = on; update(); }
  bool multiLine() const { return multiLine_; }
  // Where the caption is drawn (unpressed), in the button's own pixels.
  QRect captionRect() const { return rect().adjusted(3, 2, -4, -3); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ShadeSettings shade_;
  bool shaded_ = false;
  bool multiLine_ = false;
};

}  // namespace platform
