#pragma once
// The one place where the workstation's instrument is chosen: the simulated spectrometer, stage
// and camera, as the interfaces of devices.h. Nothing else outside the simulated devices' own
// files names them.

#include "acquisition/devices.h"
#include "acquisition/instrument_host.h"
#include "acquisition/instrument_settings.h"

namespace acquisition {

// The simulated devices over `host` (may be null: nothing under the laser, no plot) and
// `settings`, both of which must outlive the devices. The spectrometer's laser is where the stage
// stands.
Devices simulatedDevices(InstrumentHost* host, const InstrumentSettings& settings);

}  // namespace acquisition
