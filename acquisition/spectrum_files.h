#pragma once
// The File menu's spectrum commands on the spectrum page's control: a file opened and shown,
// the active spectrum saved.

#include <string>

class CNgsactivexctrl3;

namespace acquisition {

// Loads `path` (a program path) and makes its data set the active one and the one shown.
void openSpectrumFile(CNgsactivexctrl3& spectrometer, const std::string& path);

// Saves the active spectrum as `path` in the control's own format, asking for the active spectrum
// (every 200 ms, at most kInstrumentWaitLimitMs) for as long as there is none. False when none
// came: nothing was saved.
bool saveActiveSpectrum(CNgsactivexctrl3& spectrometer, const std::string& path);

}  // namespace acquisition
