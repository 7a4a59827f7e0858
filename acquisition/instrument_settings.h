#pragma once
// The settings of the simulated instrument, typed into its "System" dialog and kept from one
// start to the next (platform/settings_store.h).

#include <cstdint>
#include <string>

#include "formats/status.h"

namespace acquisition {

struct InstrumentSettings {
  // Integration time of an acquisition that does not give its own, seconds (> 0).
  double integrationTimeS = 1.0;
  // Speed of the stage along X and Y, millimetres per second (= micrometres per millisecond).
  double stageSpeedMmPerS = 1.0;
  // Off: an acquisition gives the stored signal as it is. On: through the detector model.
  bool detectorModel = false;
  // The operator's seed of the detector model.
  std::uint32_t seed = 1;
  // The laser of the spectrometer, nm; written into every spectrum file.
  double laserWavelengthNm = 532.06;

  friend bool operator==(const InstrumentSettings&, const InstrumentSettings&) = default;
};

// What is stored; the defaults above for anything never stored or not readable.
InstrumentSettings loadInstrumentSettings();
// Stores every field at once; a failure says why and leaves the stored settings as they were.
celvane::Status saveInstrumentSettings(const InstrumentSettings& settings);

// Why `settings` cannot be used, or an empty text when it can (times and speeds above 0, at
// most 3600 s and 100 mm/s).
std::string instrumentSettingsProblem(const InstrumentSettings& settings);

}  // namespace acquisition
