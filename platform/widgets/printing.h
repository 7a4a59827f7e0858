#pragma once
// Printing through Qt's print support: one printer for the whole run (so that a page set up once
// serves later prints), its preview, page set-up and printer dialogs, and the page of a printed
// spectrum: its name, its details and the plot below them. The dialogs sit behind an interface
// that tests replace with a script writing a PDF file.

#include <QtGlobal>

#include <functional>
#include <memory>
#include <string>
#include <vector>

QT_BEGIN_NAMESPACE
class QPainter;
class QPrinter;
class QRectF;
class QWidget;
QT_END_NAMESPACE

namespace platform {

class Dialog;

struct Printout {
  std::string title;               // UTF-8, printed first, in bold
  std::vector<std::string> lines;  // details, one a line, below the title
  // Draws the plot into the given rectangle (painter coordinates); may be empty.
  std::function<void(QPainter&, const QRectF&)> drawPlot;
};

// The modes of a print request.
enum class PrintMode { kPreview = 0, kPageSetup = 1, kPrintSetup = 2, kPrint = 3 };

class PrintDialogs {
 public:
  virtual ~PrintDialogs() = default;
  // Each returns whether the user confirmed; the printer then holds the user's choices.
  virtual bool pageSetup(QPrinter& printer, QWidget* parent) = 0;
  virtual bool printSetup(QPrinter& printer, QWidget* parent) = 0;
  virtual bool print(QPrinter& printer, QWidget* parent) = 0;
  // Shows the preview; it calls `paint` with the printer (or a preview device) to draw the page,
  // and prints through it when the user asks.
  virtual void preview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter&)>& paint) = 0;
};

// The dialogs in use: Qt's own unless a test installed a script.
PrintDialogs& printDialogs();
std::shared_ptr<PrintDialogs> setPrintDialogs(std::shared_ptr<PrintDialogs> dialogs);

// Carries out one print request on the workstation's printer. `printout` is needed for preview
// and print; without one those show a message that there is nothing to print. Returns whether a
// page was printed (print, or a print from the preview).
bool printRequest(Dialog* owner, PrintMode mode, const Printout* printout);

// Draws `printout` on one page of `printer` with `painter` (active on that printer).
void paintPrintout(QPainter& painter, QPrinter& printer, const Printout& printout);

}  // namespace platform
