#pragma once
// The devices of the workstation's instrument, one of each kind, as the window holds them: the
// spectrometer and the stage behind both instrument controls, and the camera that takes the field
// pictures.

#include <memory>

#include "acquisition/camera.h"
#include "acquisition/spectrometer.h"
#include "acquisition/stage.h"

namespace acquisition {

struct Devices {
  std::shared_ptr<Spectrometer> spectrometer;
  std::shared_ptr<Stage> stage;
  std::shared_ptr<Camera> camera;
};

}  // namespace acquisition
