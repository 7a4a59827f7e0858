#pragma once
// The folder each kind of file dialog was last confirmed in, kept from one start of the
// workstation to the next (settings_store.h), so that it opens there again. A kind of dialog is
// its purpose as its request shows it: open or save, and its first filter ("Open" with
// "Text Files(*.txt)" for test spectra, "Save" with "JCAMP-DX (*.jdx *.dx)" for Save as).

#include <string>

#include "platform/widgets/prompts.h"

namespace platform {

// The settings key of the request's kind of dialog.
std::string recentFolderKey(const FileDialogRequest& request);
// The host folder the dialog starts in: the one it was last confirmed in when that still exists,
// otherwise the data root (drive C:).
std::string startFolder(const FileDialogRequest& request);
// Remembers the folder of `chosen` (a Windows path) for the request's kind of dialog.
void rememberFolder(const FileDialogRequest& request, const std::string& chosen);

}  // namespace platform
