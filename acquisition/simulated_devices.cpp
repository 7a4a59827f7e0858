/*
 * Builds the simulated instrument; the spectrometer shares ownership of the very stage that is
 * returned, so moving that stage changes where the next acquisition takes its signal.
 */
#include "acquisition/simulated_devices.h"

#include "acquisition/simulated_camera.h"
#include "acquisition/simulated_spectrometer.h"
#include "acquisition/simulated_stage.h"

namespace acquisition {

Devices simulatedDevices(InstrumentHost* host, const InstrumentSettings& settings) {
  Devices devices;
  auto stage = std::make_shared<SimulatedStage>(settings);
  devices.spectrometer = std::make_shared<SimulatedSpectrometer>(host, settings, stage);
  devices.stage = stage;
  devices.camera = std::make_shared<SimulatedCamera>();
  return devices;
}

}  // namespace acquisition
