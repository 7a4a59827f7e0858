#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/widgets/printing.h"

namespace platform {

// A script for tests: every dialog is confirmed (unless `confirm` is false) after the printer
// has been pointed at the PDF file `pdfPath`; the preview draws its page straight into that file.
class ScriptedPrintDialogs : public PrintDialogs {
 public:
  explicit ScriptedPrintDialogs(std::string pdfPath) : pdfPath(std::move(pdfPath)) {}
  bool pageSetup(QPrinter& printer, QWidget* parent) override;
  bool printSetup(QPrinter& printer, QWidget* parent) override;
  bool print(QPrinter& printer, QWidget* parent) override;
  void preview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter&)>& paint) override;

  std::string pdfPath;
  bool confirm = true;
  std::vector<std::string> shown;  // "page setup", "print setup", "print", "preview" in order

 private:
  bool answer(QPrinter& printer, const char* dialog);
};

}  // namespace platform
