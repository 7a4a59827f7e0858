/*
 * Each dialog is logged, then `confirm` decides whether the printer is redirected to the PDF file
 * and the caller told to go on.
 */
#include "tests/doubles/scripted_print_dialogs.h"

#include <QPrinter>

namespace platform {

bool ScriptedPrintDialogs::answer(QPrinter& printer, const char* dialog) {
  shown.emplace_back(dialog);
  // A declined dialog is already in `shown`, but the printer keeps its settings.
  if (!confirm) return false;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdfPath));
  return true;
}

bool ScriptedPrintDialogs::pageSetup(QPrinter& printer, QWidget*) { return answer(printer, "page setup"); }
bool ScriptedPrintDialogs::printSetup(QPrinter& printer, QWidget*) { return answer(printer, "print setup"); }
bool ScriptedPrintDialogs::print(QPrinter& printer, QWidget*) { return answer(printer, "print"); }

void ScriptedPrintDialogs::preview(QPrinter& printer, QWidget*, const std::function<void(QPrinter&)>& paint) {
  // Paints only once answer() has set the output file.
  if (answer(printer, "preview")) paint(printer);
}

}  // namespace platform
