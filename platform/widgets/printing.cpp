/*
 * Runs print requests against one shared printer, asking the user through a replaceable set of
 * dialogs. A request first settles the two set-up modes, then insists on a printout, and only then
 * opens the preview or the print dialog. Both of these draw through paintPage, which opens a
 * painter and leaves the layout to paintPrintout. The printer and the installed dialogs are
 * function-local statics, built on first use.
 */
#include "platform/widgets/printing.h"

#include <QFont>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include "platform/widgets/dialog.h"
#include "platform/widgets/prompts.h"

namespace platform {
namespace {

class QtPrintDialogs : public PrintDialogs {
 public:
  bool pageSetup(QPrinter& printer, QWidget* parent) override {
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
  }
  bool printSetup(QPrinter& printer, QWidget* parent) override {
    // The printer dialog in set-up mode: the choices are kept, nothing is printed.
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QObject::tr("Print Setup"));
    return dialog.exec() == QDialog::Accepted;
  }
  bool print(QPrinter& printer, QWidget* parent) override {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
  }
  void preview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter&)>& paint) override {
    QPrintPreviewDialog dialog(&printer, parent);
    // The signal can come several times, for instance after the user changes the page layout, so
    // `paint` must be able to draw the page again. Capturing by reference holds because exec()
    // does not return until the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* p) { paint(*p); });
    dialog.exec();
  }
};

std::shared_ptr<PrintDialogs>& installed() {
  static std::shared_ptr<PrintDialogs> dialogs = std::make_shared<QtPrintDialogs>();
  return dialogs;
}

QPrinter& workstationPrinter() {
  // Built on the first request, not at program load when no QApplication exists yet; choices made
  // in one dialog stay in it for the next.
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

// False when the printer cannot be drawn on (gone, or a PDF file that cannot be written).
bool paintPage(QPrinter& printer, const Printout& printout) {
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  paintPrintout(painter, printer, printout);
  // Ending can fail too, so a page counts as painted only when finishing it succeeded.
  return painter.end();
}

}  // namespace

PrintDialogs& printDialogs() { return *installed(); }

std::shared_ptr<PrintDialogs> setPrintDialogs(std::shared_ptr<PrintDialogs> dialogs) {
  // Copied before the swap, so the old dialogs outlive it and the caller can install them again.
  std::shared_ptr<PrintDialogs> previous = installed();
  installed() = dialogs ? std::move(dialogs) : std::make_shared<QtPrintDialogs>();
  return previous;
}

void paintPrintout(QPainter& painter, QPrinter& printer, const Printout& printout) {
  // Device pixels at the printer's resolution. The painter's origin is the corner of the printable
  // area, so the layout starts at (0, 0).
  const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution());
  const QRectF area(0, 0, page.width(), page.height());
  QFont font = painter.font();
  font.setPointSizeF(11);
  QFont bold = font;
  bold.setBold(true);
  bold.setPointSizeF(14);

  double top = 0;
  painter.setFont(bold);
  const QRectF titleRect = painter.boundingRect(area, Qt::TextWordWrap, QString::fromStdString(printout.title));
  painter.drawText(QRectF(0, top, area.width(), titleRect.height()), Qt::TextWordWrap,
                   QString::fromStdString(printout.title));
  top += titleRect.height() * 1.4;
  painter.setFont(font);
  for (const std::string& line : printout.lines) {
    const QString text = QString::fromStdString(line);
    const QRectF r = painter.boundingRect(QRectF(0, top, area.width(), area.height()), Qt::TextWordWrap, text);
    painter.drawText(r, Qt::TextWordWrap, text);
    top += r.height();
  }
  top += painter.fontMetrics().height();
  // The plot takes the width of the page and keeps the main plot's proportions (739 x 320).
  const double height = std::min(area.height() - top, area.width() * 320.0 / 739.0);
  // An area 7390 wide gives a plot 3200 high. When less is left below the text, the height shrinks
  // while the width stays; with nothing left the plot is dropped.
  if (printout.drawPlot && height > 0) printout.drawPlot(painter, QRectF(0, top, area.width(), height));
}

bool printRequest(Dialog* owner, PrintMode mode, const Printout* printout) {
  QPrinter& printer = workstationPrinter();
  QWidget* parent = owner ? owner->window() : nullptr;
  switch (mode) {
    case PrintMode::kPageSetup: printDialogs().pageSetup(printer, parent); return false;
    case PrintMode::kPrintSetup: printDialogs().printSetup(printer, parent); return false;
    case PrintMode::kPreview:
    case PrintMode::kPrint: break;
  }
  if (!printout) {
    messageBox(owner, "There is no spectrum to print: show one in the plot first.");
    return false;
  }
  if (mode == PrintMode::kPreview) {
    bool painted = false;
    printDialogs().preview(printer, parent, [&](QPrinter& p) {
      paintPage(p, *printout);
      painted = true;
    });
    return painted;
  }
  if (!printDialogs().print(printer, parent)) return false;
  if (!paintPage(printer, *printout)) {
    // A print to a file has an output name, and the message names that file; otherwise it names
    // the printer.
    const QString target = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    messageBox(owner, "The spectrum could not be printed on " + target.toStdString() + ".");
    return false;
  }
  return true;
}

}  // namespace platform
