#include "platform/widgets/dialog_style.h"

#include <QProxyStyle>

namespace platform {
namespace {

// At 96 dots per inch a radio button's circle and a check box's square are 13 pixels wide, and
// the caption starts 4 pixels after them.
constexpr int kIndicatorPixels = 13;
constexpr int kLabelSpacingPixels = 4;

class DialogButtonStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
    switch (metric) {
      case PM_ExclusiveIndicatorWidth:
      case PM_ExclusiveIndicatorHeight:
      case PM_IndicatorWidth:
      case PM_IndicatorHeight: return kIndicatorPixels;
      case PM_RadioButtonLabelSpacing:
      case PM_CheckBoxLabelSpacing: return kLabelSpacingPixels;
      default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
  }
};

}  // namespace

QStyle* dialogButtonStyle() {
  static QStyle* style = new DialogButtonStyle;
  return style;
}

}  // namespace platform
