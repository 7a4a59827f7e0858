#pragma once
// The Qt window behind a platform::Dialog: it forwards the window's events to the dialog's
// overridable handlers. Private to the platform layer.

#include <QDialog>

namespace platform {

class Dialog;

class DialogWindow : public QDialog {
  Q_OBJECT
 public:
  DialogWindow(Dialog* dialog, QWidget* parent, Qt::WindowFlags flags);

  void reject() override;  // Esc and the close box arrive here: the dialog's Cancel
  void accept() override;
  void endModal(int result) { QDialog::done(result); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  Dialog* dialog_;
  const QEvent* keySeenAtControl_ = nullptr;
};

}  // namespace platform
