/*
 * Reports tab changes through selectionChanged except those made while silent_ is raised, which
 * works because currentChanged is handled synchronously inside the call that causes it.
 */
#include "platform/widgets/tab_control.h"

namespace platform {

TabControl::TabControl(QWidget* parent) : QTabBar(parent) {
  setExpanding(false);
  setDrawBase(true);
  setUsesScrollButtons(true);
  connect(this, &QTabBar::currentChanged, this, [this](int index) {
    if (!silent_) emit selectionChanged(index);
  });
}

int TabControl::insertItem(int index, const std::string& text) {
  // The first tab put into an empty bar becomes current, which would otherwise be reported as a
  // selection.
  silent_ = true;
  int at = insertTab(index, QString::fromStdString(text));
  silent_ = false;
  return at;
}

std::string TabControl::itemText(int index) const { return tabText(index).toStdString(); }

void TabControl::setCurSel(int index) {
  silent_ = true;
  setCurrentIndex(index);
  silent_ = false;
}

void TabControl::selectByUser(int index) { setCurrentIndex(index); }

}  // namespace platform
