#include "input_driver.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdlib>

#include "platform/widgets/dialog.h"
#include "platform/widgets/menu_bar.h"

namespace {

// Runs under a window manager keep their pictures apart from those on the bare display, and runs
// on a screen of another size from those on the default one.
QString shotFolder() {
  QString folder = CELVANE_JOURNEY_SHOTS;
  const char* manager = std::getenv("CELVANE_TEST_WINDOW_MANAGER");
  if (manager && *manager) folder += QString("/") + manager;
  const char* screen = std::getenv("CELVANE_TEST_SCREEN");
  if (screen && *screen) folder += QString("-") + screen;
  return folder;
}

}  // namespace

InputDriver::InputDriver() { QDir().mkpath(shotFolder()); }

void InputDriver::settle(int milliseconds) { QTest::qWait(milliseconds); }

void InputDriver::clickAt(QWidget* widget, int dx, int dy) {
  QPoint p = widget->mapToGlobal(QPoint(dx, dy));
  x_.setCursorPos(p.x(), p.y());
  settle(30);
  x_.clickAtCursor();
  settle();
}

void InputDriver::click(QWidget* widget) { clickAt(widget, widget->width() / 2, widget->height() / 2); }

void InputDriver::typeInto(QWidget* box, const std::string& text) {
  // A dialog just shown or moved may not be on screen where Qt places it yet; on a busy machine
  // the keys would otherwise go to whatever window had the focus before.
  // Both waits are bounded and best effort: the journey's own checks say whether the keys arrived.
  (void)QTest::qWaitForWindowExposed(box->window(), kPatienceMs);
  click(box);
  pressKey("End");
  auto* edit = qobject_cast<QLineEdit*>(box);
  if (edit)
    for (int i = edit->text().size(); i > 0; --i) pressKey("BackSpace");
  x_.typeText(text);
  if (edit) (void)QTest::qWaitFor([&] { return edit->text() == QString::fromStdString(text); }, kPatienceMs);
  settle();
}

void InputDriver::pressKey(const std::string& keysym) {
  x_.pressKey(keysym);
  settle(30);
}

void InputDriver::chooseMenu(platform::Dialog& dialog, const QString& menu, const QString& item) {
  auto* bar = dialog.window()->findChild<QMenuBar*>();
  if (!bar) return;
  for (QAction* top : bar->actions()) {
    if (platform::templateText(*top) != menu.toStdString()) continue;
    QRect r = bar->actionGeometry(top);
    QMenu* popup = top->menu();
    // On a busy machine a click may reach the bar before it is ready, and the menu may show a
    // moment after the click, or be on screen a moment after Qt shows it: the title is clicked
    // again while no menu shows, and the item while its menu stays open.
    for (int attempt = 0; attempt < 3 && !popup->isVisible(); ++attempt) {
      clickAt(bar, r.center().x(), r.center().y());
      waitFor([&] { return popup->isVisible(); });
    }
    (void)QTest::qWaitForWindowExposed(popup, kPatienceMs);
    for (QAction* entry : popup->actions()) {
      if (platform::templateText(*entry) != item.toStdString()) continue;
      QRect e = popup->actionGeometry(entry);
      for (int attempt = 0; attempt < 3 && popup->isVisible(); ++attempt) {
        clickAt(popup, e.center().x(), e.center().y());
        waitFor([&] { return !popup->isVisible(); });
      }
      return;
    }
  }
}

std::string InputDriver::screenshot(const std::string& name) {
  settle(150);
  const QString stem = QString("%1/%2-%3").arg(shotFolder()).arg(++shots_, 2, 10, QChar('0')).arg(QString::fromStdString(name));
  const QPixmap screen = QApplication::primaryScreen()->grabWindow(0);
  screen.save(stem + ".png");
  if (window_) screen.copy(window_->frameGeometry().intersected(screen.rect())).save(stem + "-window.png");
  return (stem + ".png").toStdString();
}
