#pragma once
// The look of template controls where Qt's styles differ from what the templates were laid out
// for: radio buttons and check boxes with the 13-pixel indicator and the narrow gap before the
// caption that their rectangles leave room for.

class QStyle;

namespace platform {

// The style for radio buttons and check boxes of dialogs, on top of the application's style.
// Made on first use (a QApplication must exist); lives as long as the process.
QStyle* dialogButtonStyle();

}  // namespace platform
