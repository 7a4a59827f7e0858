/*
 * Passes the path to the field's Get_Img and returns its status.
 */
#include "acquisition/simulated_camera.h"

#include "specimen/plate.h"

namespace acquisition {

celvane::Status SimulatedCamera::takePicture(_sub_plate& field, const std::string& path) {
  return field.Get_Img(path);
}

}  // namespace acquisition
