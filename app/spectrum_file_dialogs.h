#pragma once
// The file dialogs of File > Open... and File > Save as...

#include <string>

#include "platform/widgets/prompts.h"

// File > Open...: every spectrum file the plot takes (JCAMP-DX, the instrument's own ".ngs",
// spectrum text), then each kind, then all files.
platform::FileDialogRequest openSpectrumRequest();
// File > Save as...: JCAMP-DX, which is what is written, or any name; the overwrite question on,
// ".jdx" added to a name without an ending (platform::withDefaultSuffix).
platform::FileDialogRequest saveSpectrumRequest();
