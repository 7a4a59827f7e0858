/*
 * Builds a modal dialog on the stack, runs it and turns the tick boxes into a vector of flags. The
 * rows are created in the order of the request's items and read back in that order, so flag i
 * belongs to item i. The widgets are children of the dialog and go with it on return.
 */
#include "platform/widgets/checklist_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

std::optional<std::vector<bool>> runChecklist(QWidget* parent, const ChecklistRequest& request) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QString::fromStdString(request.title));
  auto* layout = new QVBoxLayout(&dialog);
  auto* text = new QLabel(QString::fromStdString(request.text), &dialog);
  text->setWordWrap(true);
  layout->addWidget(text);

  auto* list = new QListWidget(&dialog);
  list->setAccessibleName(QString::fromStdString(request.text));
  for (const std::string& item : request.items) {
    // Passing the list to the constructor appends the row and gives the list ownership of it.
    auto* row = new QListWidgetItem(QString::fromStdString(item), list);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(Qt::Checked);
  }
  list->setMinimumWidth(420);
  layout->addWidget(list);

  // Captures the list pointer by value, since the button handlers keep copies of this lambda.
  const auto tickAll = [list](Qt::CheckState state) {
    for (int i = 0; i < list->count(); ++i) list->item(i)->setCheckState(state);
  };
  auto* selection = new QHBoxLayout;
  auto* all = new QPushButton(QObject::tr("Select &all"), &dialog);
  auto* none = new QPushButton(QObject::tr("Select &none"), &dialog);
  QObject::connect(all, &QPushButton::clicked, &dialog, [tickAll] { tickAll(Qt::Checked); });
  QObject::connect(none, &QPushButton::clicked, &dialog, [tickAll] { tickAll(Qt::Unchecked); });
  selection->addWidget(all);
  selection->addWidget(none);
  selection->addStretch();
  layout->addLayout(selection);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);

  // Cancel, Escape and the close box give nullopt; OK with no row ticked gives a vector of false
  // values instead, so callers can tell the two apart.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  std::vector<bool> ticked;
  for (int i = 0; i < list->count(); ++i) ticked.push_back(list->item(i)->checkState() == Qt::Checked);
  return ticked;
}

}  // namespace platform
