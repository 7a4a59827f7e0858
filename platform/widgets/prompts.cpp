/*
 * Answers the program's questions with Qt dialogs, through one installed object that setPrompts
 * can swap. Message boxes, questions and file dialogs are built on the stack and run modally, so
 * the caller waits for the answer while other events are still handled. Qt reports a chosen file
 * as a host path, which is turned into a Windows path before it is remembered and returned.
 * withDefaultSuffix needs no dialog and works on the path's text alone.
 */
#include "platform/widgets/prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "platform/widgets/checklist_dialog.h"
#include "platform/widgets/dialog.h"
#include "platform/widgets/paths.h"
#include "platform/widgets/recent_folders.h"

namespace platform {
namespace {

// Without an owner the dialog goes over the active window; that may be null, which gives a dialog
// without a parent.
QWidget* parentOf(Dialog* owner) { return owner ? owner->window() : QApplication::activeWindow(); }

class QtPrompts : public Prompts {
 public:
  void messageBox(Dialog* owner, const MessageBoxRequest& request) override {
    QMessageBox box(parentOf(owner));
    box.setWindowTitle(request.caption.empty() ? QApplication::applicationName()
                                               : QString::fromStdString(request.caption));
    box.setText(QString::fromStdString(request.text));
    box.setStandardButtons(QMessageBox::Ok);
    switch (request.icon) {
      case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
      case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
      case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
      case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    }
    box.exec();
  }

  std::optional<std::string> fileDialog(Dialog* owner, const FileDialogRequest& request) override {
    QFileDialog dialog(parentOf(owner), QString::fromStdString(request.title));
    QStringList filters;
    // The label is shown as the program words it; the pattern in brackets is what filters (once:
    // a label such as "JCAMP-DX (*.jdx *.dx)" names it already).
    for (const auto& [label, pattern] : request.filters) {
      const std::string bracketed = "(" + pattern + ")";
      // The size test comes first because the subtraction below would wrap for a shorter label.
      // "Text Files(*.txt)" ends in the 7 characters "(*.txt)" and stays as it is; "Text Files"
      // becomes "Text Files (*.txt)".
      const bool named = label.size() >= bracketed.size() &&
                         label.compare(label.size() - bracketed.size(), bracketed.size(), bracketed) == 0;
      filters << QString::fromStdString(named ? label : label + " " + bracketed);
    }
    dialog.setNameFilters(filters);
    dialog.setDirectory(QString::fromStdString(startFolder(request)));
    if (request.kind == FileDialogRequest::Kind::Save) {
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      // Qt's option is the negative of the request's flag, hence the inversion.
      dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
      dialog.setDefaultSuffix(QString::fromStdString(request.defaultSuffix));
    } else {
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // Leaving here on cancel also skips rememberFolder, so only a confirmed choice is recorded.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const std::string chosen = toWindowsPath(dialog.selectedFiles().front().toStdString());
    rememberFolder(request, chosen);
    return chosen;
  }

  std::optional<std::vector<bool>> checklist(Dialog* owner, const ChecklistRequest& request) override {
    return runChecklist(parentOf(owner), request);
  }

  bool question(Dialog* owner, const QuestionRequest& request) override {
    QMessageBox box(parentOf(owner));
    box.setWindowTitle(request.caption.empty() ? QApplication::applicationName()
                                               : QString::fromStdString(request.caption));
    box.setText(QString::fromStdString(request.text));
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    // Only the Yes button gives true; any other way of closing counts as No.
    return box.exec() == QMessageBox::Yes;
  }
};

std::shared_ptr<Prompts>& installed() {
  static std::shared_ptr<Prompts> p = std::make_shared<QtPrompts>();
  return p;
}

}  // namespace

Prompts& prompts() { return *installed(); }

std::string withDefaultSuffix(const FileDialogRequest& request, const std::string& chosen) {
  // The name is what follows the last separator; a leading dot starts a name, not an ending.
  const std::size_t name = chosen.find_last_of("\\/");
  const std::size_t dot = chosen.find_last_of('.');
  // In C:\v1.2\run the last dot (index 5) comes before the last separator (7), so it belongs to a
  // folder and run gets the suffix. In C:\a\.cfg the dot (5) sits right after the separator (4),
  // so .cfg counts as a name without an ending.
  const bool hasEnding = dot != std::string::npos && (name == std::string::npos || dot > name + 1);
  return hasEnding || request.defaultSuffix.empty() ? chosen : chosen + "." + request.defaultSuffix;
}

std::shared_ptr<Prompts> setPrompts(std::shared_ptr<Prompts> p) {
  // Held across the swap, so the caller can put the old prompts back with another call.
  auto previous = installed();
  installed() = p ? std::move(p) : std::make_shared<QtPrompts>();
  return previous;
}

}  // namespace platform
