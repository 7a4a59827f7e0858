/*
 * Opens, finds and saves spectra through the instrument control, which holds the data sets; only
 * their ids pass through here. Saving first waits for an active data set and calls Save with the
 * id that ended the wait.
 */
#include "acquisition/spectrum_files.h"

#include "acquisition/instrument_codes.h"
#include "acquisition/ngsactivexctrl3.h"

namespace acquisition {

void openSpectrumFile(CNgsactivexctrl3& spectrometer, const std::string& path) {
  const std::int32_t id = spectrometer.Load(QString::fromStdString(path));
  spectrometer.Exec(id, kExecActivate, nullptr);
  spectrometer.Exec(id, kExecShow, nullptr);
}

InstrumentWaitResult waitForActiveSpectrum(CNgsactivexctrl3& spectrometer) {
  InstrumentWaitOptions options;
  options.pause = PollPause::kBetweenPolls;
  // Only kNoActiveData keeps the wait going: an id of 0, as UnconnectedInstrument answers, ends it
  // at once.
  return waitForInstrument([&] { return spectrometer.GetActiveData("Spectrum"); },
                           [](std::int32_t id) { return id != kNoActiveData; }, options);
}

bool saveActiveSpectrum(CNgsactivexctrl3& spectrometer, const std::string& path) {
  const InstrumentWaitResult active = waitForActiveSpectrum(spectrometer);
  if (active.ranOut) return false;
  spectrometer.Save(active.value, QString::fromStdString(path), "");
  return true;
}

}  // namespace acquisition
