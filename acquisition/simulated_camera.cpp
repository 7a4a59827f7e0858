#include "acquisition/simulated_camera.h"

#include "specimen/plate.h"

namespace acquisition {

celvane::Status SimulatedCamera::takePicture(_sub_plate& field, const std::string& path) {
  field.Get_Img(path);
  return {};
}

}  // namespace acquisition
