/*
 * Turns a menu template into a QMenuBar whose items all report to one callback with their command
 * number. An action's visible text carries & marks, so tagged stores the template's text beside it
 * for templateText to return unchanged.
 */
#include "platform/widgets/menu_bar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QVariant>
#include <cctype>

namespace platform {
namespace {

constexpr const char* kTemplateTextProperty = "celvaneTemplateText";

QAction* tagged(QAction* action, const std::string& text) {
  action->setProperty(kTemplateTextProperty, QString::fromStdString(text));
  return action;
}

}  // namespace

QString withMnemonic(const std::string& text, char mnemonic) {
  std::string shown;
  // A mnemonic of 0 means none, so nothing gets marked. Otherwise the first match in either case
  // is marked, and a literal & is doubled: "Save & Exit" with 'x' becomes "Save && E&xit".
  bool marked = mnemonic == 0;
  for (char c : text) {
    if (!marked && std::tolower(static_cast<unsigned char>(c)) == std::tolower(static_cast<unsigned char>(mnemonic))) {
      shown += '&';
      marked = true;
    }
    shown += c;
    if (c == '&') shown += '&';
  }
  return QString::fromStdString(shown);
}

std::string templateText(const QAction& action) {
  const QVariant text = action.property(kTemplateTextProperty);
  // An action that was never tagged answers with its visible text.
  return text.isValid() ? text.toString().toStdString() : action.text().toStdString();
}

QMenuBar* buildMenuBar(const MenuTemplate& menu, QWidget* parent, std::function<void(int)> onCommand) {
  auto* bar = new QMenuBar(parent);
  bar->setNativeMenuBar(false);
  for (const auto& popup : menu.popups) {
    QMenu* m = bar->addMenu(withMnemonic(popup.text, popup.mnemonic));
    tagged(m->menuAction(), popup.text);
    for (const auto& entry : popup.items) {
      QAction* a = tagged(m->addAction(withMnemonic(entry.text, entry.mnemonic)), entry.text);
      a->setData(entry.command);
      if (!entry.shortcut.empty()) {
        a->setShortcut(QKeySequence(QString::fromStdString(entry.shortcut)));
        // The window's shortcut, whichever of its controls has the focus.
        a->setShortcutContext(Qt::WindowShortcut);
      }
      // The lambda holds its own copies of the callback and command, and the connection ends when
      // parent is destroyed.
      QObject::connect(a, &QAction::triggered, parent, [onCommand, command = entry.command] { onCommand(command); });
    }
  }
  return bar;
}

}  // namespace platform
