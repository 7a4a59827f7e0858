#pragma once
// The file dialogs of File > Open... and File > Save as..., and the name a saved spectrum gets.

#include <string>

#include "platform/widgets/prompts.h"

// File > Open...: every spectrum file the plot takes (JCAMP-DX, the instrument's own ".ngs",
// spectrum text), then each kind, then all files.
platform::FileDialogRequest openSpectrumRequest();
// File > Save as...: JCAMP-DX, which is what is written, or any name; the overwrite question on.
platform::FileDialogRequest saveSpectrumRequest();
// The path a spectrum is saved to: `chosen`, with ".jdx" added when its name has no ending.
std::string withSpectrumExtension(const std::string& chosen);
