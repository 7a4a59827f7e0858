/*
 * Fills in the requests that the File menu handlers pass to the file dialog; nothing here shows a
 * dialog or touches a file.
 */
#include "app/spectrum_file_dialogs.h"

platform::FileDialogRequest openSpectrumRequest() {
  platform::FileDialogRequest request;
  request.kind = platform::FileDialogRequest::Kind::Open;
  request.title = "Open";
  // Joins the patterns of the next two filters, so a new spectrum ending belongs in both places.
  request.filters = {{"Spectra (*.jdx *.dx *.ngs *.txt)", "*.jdx *.dx *.ngs *.txt"},
                     {"JCAMP-DX (*.jdx *.dx *.ngs)", "*.jdx *.dx *.ngs"},
                     {"Text Files(*.txt)", "*.txt"},
                     {"ALL Files(*.*)", "*.*"}};
  return request;
}

platform::FileDialogRequest saveSpectrumRequest() {
  platform::FileDialogRequest request;
  request.kind = platform::FileDialogRequest::Kind::Save;
  request.title = "Save as";
  request.filters = {{"JCAMP-DX (*.jdx *.dx)", "*.jdx *.dx"}, {"ALL Files(*.*)", "*.*"}};
  request.overwritePrompt = true;
  request.defaultSuffix = "jdx";
  return request;
}
