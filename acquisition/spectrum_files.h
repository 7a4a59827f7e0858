#pragma once
// The spectrum commands on the spectrum page's control: a file opened and shown, the active
// spectrum found and saved.

#include <string>

#include "acquisition/instrument_wait.h"

class CNgsactivexctrl3;

namespace acquisition {

// Loads `path` (a program path) and makes its data set the active one and the one shown.
void openSpectrumFile(CNgsactivexctrl3& spectrometer, const std::string& path);

// Asks for the active spectrum's data set (every 200 ms, at most kInstrumentWaitLimitMs) for as
// long as there is none; ranOut when none came.
InstrumentWaitResult waitForActiveSpectrum(CNgsactivexctrl3& spectrometer);

// Saves the active spectrum as `path` in the control's own format, once waitForActiveSpectrum
// found it. False when none came: nothing was saved.
bool saveActiveSpectrum(CNgsactivexctrl3& spectrometer, const std::string& path);

}  // namespace acquisition
