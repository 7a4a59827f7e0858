/*
 * Shows the run log in a modeless dialog and keeps it current through a listener. The widgets are
 * built at the first show; each show then reloads the whole text, sets the listener and scrolls to
 * the end.
 */
#include "platform/widgets/log_window.h"

#include <QDialog>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/widgets/dialog.h"
#include "platform/widgets/run_log.h"

namespace platform {

LogWindow::LogWindow() = default;

// The listener captures this object, so it must be gone before the object is.
LogWindow::~LogWindow() { setRunLogListener(nullptr); }

void LogWindow::show(Dialog& owner) {
  if (!window_) {
    window_ = new QDialog(owner.window());
    window_->setWindowTitle("Log");
    window_->setAccessibleName("Log");
    window_->setModal(false);
    auto* layout = new QVBoxLayout(window_);
    text_ = new QPlainTextEdit(window_);
    text_->setReadOnly(true);
    text_->setAccessibleName("Run log");
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(text_);
    window_->resize(720, 360);
  }
  text_->setPlainText(QString::fromStdString(runLogText()).trimmed());
  setRunLogListener([this](const std::string& line) {
    text_->appendPlainText(QString::fromStdString(line));
  });
  // QPlainTextEdit keeps following appended lines while it is scrolled to its end.
  text_->verticalScrollBar()->setValue(text_->verticalScrollBar()->maximum());
  window_->show();
  window_->raise();
  window_->activateWindow();
}

bool LogWindow::isVisible() const { return window_ && window_->isVisible(); }

}  // namespace platform
