#pragma once
// A strip of tabs. A change made by the user is reported by selectionChanged; setCurSel changes
// the selection silently, as a program does when it selects a tab itself.

#include <QTabBar>
#include <string>

namespace platform {

class TabControl : public QTabBar {
  Q_OBJECT
 public:
  explicit TabControl(QWidget* parent = nullptr);

  int insertItem(int index, const std::string& text);
  std::string itemText(int index) const;
  int itemCount() const { return count(); }
  int curSel() const { return currentIndex(); }
  // Selects `index` without reporting it.
  void setCurSel(int index);
  // Selects `index` as a user would, reporting the change.
  void selectByUser(int index);

 signals:
  void selectionChanged(int index);

 private:
  bool silent_ = false;
};

}  // namespace platform
