#pragma once
// The camera of the microscope as a device: it takes the picture of a field of view, as the field
// looks now (with the marks the runs have drawn on it), and writes it as a 24-bit BMP file. The
// workstation's simulated camera images the simulated specimen (simulated_camera.h).

#include <string>

#include "formats/status.h"

class _sub_plate;

namespace acquisition {

class Camera {
 public:
  virtual ~Camera() = default;
  // Writes the picture of `field` to `path` (a program path), whole or not at all: a failure
  // ("cannot write NAME: REASON") leaves no part of the picture behind. Writing fills in the
  // header fields of the field's image (sizes, depth), nothing else.
  virtual celvane::Status takePicture(_sub_plate& field, const std::string& path) = 0;
};

}  // namespace acquisition
