#include "acquisition/specimen_build.h"

#include <algorithm>
#include <cstdlib>

#include "acquisition/camera.h"
#include "acquisition/fields.h"
#include "acquisition/ngsactivexctrl3.h"
#include "acquisition/output_files.h"
#include "platform/widgets/clock.h"

namespace acquisition {

bool buildSpecimen(WorkflowData& data, WorkflowHost& host) {
  // Building the plate writes "all.bmp" and the field picture; a file that cannot be created
  // would end the program, so both places are checked first.
  if (!ensureWritableFolder(kPictureFolder)) {
    host.setRunStatus(cannotWriteMessage(kPictureFolder, "no specimen was built"));
    return false;
  }
  if (!ensureWritableFolder(".")) {
    host.setRunStatus("Prompt: cannot write all.bmp in the working directory: no specimen was built");
    return false;
  }
  const StampedName picture{kPicturePrefix, ".bmp"};
  const std::string path = picture.with(unusedStamp(currentTimeStamp(), {picture}));

  const unsigned seed = static_cast<unsigned>(platform::clock().timeSeconds());
  std::srand(seed);
  host.spectrometerControl().spectrometer().newSlide(seed);
  data.m_Plate = _plate(kSlideWidth, kSlideHeight, static_cast<unsigned>(std::max(0, Cell_Number)));
  data.m_SubPlate[0] = fieldOfView(data.m_Plate, 0);
  host.camera().takePicture(data.m_SubPlate[0], path);
  data.m_strImagePath = path;
  data.fieldZeroPicture_ = path;
  return true;
}

}  // namespace acquisition
