#pragma once
// The Log window (View > Log): the run log's file as it is, then every entry as it comes, in a
// read-only text that follows its end. Modeless, above its owner; one per owner.

#include <memory>

class QPlainTextEdit;
class QDialog;

namespace platform {

class Dialog;

class LogWindow {
 public:
  LogWindow();
  ~LogWindow();
  LogWindow(const LogWindow&) = delete;
  LogWindow& operator=(const LogWindow&) = delete;

  // Shows the window over `owner` (made on first use) with the log file's text, and from then on
  // adds every new entry.
  void show(Dialog& owner);
  bool isVisible() const;
  // The text shown.
  QPlainTextEdit* text() const { return text_; }

 private:
  QDialog* window_ = nullptr;  // owned by the owner's window
  QPlainTextEdit* text_ = nullptr;
};

}  // namespace platform
