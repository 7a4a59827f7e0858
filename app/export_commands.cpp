// File > Export...: the record list and the Result as CSV, the plot as PNG or SVG.

#include <QPainter>
#include <QRectF>

#include "app/celvane_dlg.h"
#include "platform/widgets/export.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/prompts.h"

namespace {

// The caller's filters keep their order and the catch-all entry is appended after them. The same
// request is later passed to withDefaultSuffix, so the suffix set here serves both the dialog and
// the final path.
platform::FileDialogRequest exportRequest(std::vector<std::pair<std::string, std::string>> filters,
                                          const char* suffix) {
  platform::FileDialogRequest request;
  request.kind = platform::FileDialogRequest::Kind::Save;
  request.title = "Export";
  request.filters = std::move(filters);
  request.filters.emplace_back("ALL Files(*.*)", "*.*");
  request.overwritePrompt = true;
  request.defaultSuffix = suffix;
  return request;
}

}  // namespace

// A cancelled dialog returns without touching the status line, and a failed write shows its
// message in a box, so the status line reports an export only once the file is written. The text
// in what appears in that report and nowhere else.
void CCelvaneDlg::ExportList(const platform::ListControl& list, const std::string& what) {
  const platform::FileDialogRequest request = exportRequest({{"CSV (*.csv)", "*.csv"}}, "csv");
  const std::optional<std::string> chosen = platform::prompts().fileDialog(this, request);
  if (!chosen) return;
  const std::string path = platform::withDefaultSuffix(request, *chosen);
  if (const celvane::Status written = platform::writeListCsv(list, path); !written) {
    platform::messageBox(this, written.message());
    return;
  }
  SetStatus("Prompt: " + what + " exported to " + path);
}

void CCelvaneDlg::OnFileExportRecords() { ExportList(*m_ListRecords, "Records"); }

void CCelvaneDlg::OnFileExportResult() { ExportList(*m_ListResult, "Result"); }

void CCelvaneDlg::OnFileExportPlot() {
  const platform::FileDialogRequest request =
      exportRequest({{"PNG (*.png)", "*.png"}, {"SVG (*.svg)", "*.svg"}}, "png");
  const std::optional<std::string> chosen = platform::prompts().fileDialog(this, request);
  if (!chosen) return;
  // writePicture is given no format, so the path is all it has from here to tell PNG from SVG; the
  // suffix therefore has to be settled before the call.
  const std::string path = platform::withDefaultSuffix(request, *chosen);
  // The plot as it is on screen, at its size there.
  const celvane::Status written = platform::writePicture(
      path, m_ctrlGraph.size(), [this](QPainter& painter, const QRectF& area) { m_ctrlGraph.renderInto(painter, area); });
  if (!written) {
    platform::messageBox(this, written.message());
    return;
  }
  SetStatus("Prompt: Plot exported to " + path);
}
