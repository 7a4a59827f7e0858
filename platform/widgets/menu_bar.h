#pragma once
// A menu bar built from a MenuTemplate: each menu and item with its access key (the underlined
// letter, Alt+letter on the bar) and its shortcut, each item reporting its command.

#include <QString>
#include <functional>
#include <string>

#include "platform/widgets/dialog_template.h"

class QAction;
class QMenuBar;
class QWidget;

namespace platform {

// The bar, a child of `parent`; choosing an item calls `onCommand` with its command id.
QMenuBar* buildMenuBar(const MenuTemplate& menu, QWidget* parent, std::function<void(int)> onCommand);

// `text` as Qt shows it with `mnemonic` (0: none) underlined: an '&' before the first letter
// that matches it regardless of case, every '&' of the text itself doubled.
QString withMnemonic(const std::string& text, char mnemonic);

// The item's text as the template gives it, without the access key's mark.
std::string templateText(const QAction& action);

}  // namespace platform
