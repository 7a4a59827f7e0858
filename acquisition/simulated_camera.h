#pragma once
// The simulated camera: the picture of a field of view is the field's own image in the simulated
// specimen, marks included.

#include "acquisition/camera.h"

namespace acquisition {

class SimulatedCamera : public Camera {
 public:
  celvane::Status takePicture(_sub_plate& field, const std::string& path) override;
};

}  // namespace acquisition
