/*
 * Checks both output places, then seeds the random generator, builds the slide and cuts and
 * photographs its field 0 in local objects. Only when both pictures are written does it tell the
 * spectrometer about the slide and move the results into the shared WorkflowData, so each early
 * return leaves that data untouched.
 */
#include "acquisition/specimen_build.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "acquisition/camera.h"
#include "acquisition/fields.h"
#include "acquisition/ngsactivexctrl3.h"
#include "acquisition/output_files.h"
#include "platform/widgets/clock.h"

namespace acquisition {

bool buildSpecimen(WorkflowData& data, WorkflowHost& host) {
  // Building the plate writes "all.bmp" and the field picture: both places are checked first.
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
  // The generator is reseeded even if the build fails further down; the spectrometer gets the same
  // seed only after both pictures are written.
  std::srand(seed);
  // Built aside: a specimen whose pictures cannot be written replaces nothing.
  _plate slide(kSlideWidth, kSlideHeight, static_cast<unsigned>(std::max(0, Cell_Number)));
  _sub_plate field = fieldOfView(slide, 0);
  // The camera is asked only if the whole-slide picture was saved, so the message shown is that of
  // the first failure.
  celvane::Status written = slide.wholeSlideSaved;
  if (written) written = host.camera().takePicture(field, path);
  if (!written) {
    host.setRunStatus("Prompt: " + written.message() + ": no specimen was built");
    return false;
  }
  host.spectrometerControl().spectrometer().newSlide(seed);
  // The field was cut from the local slide before this move, which gives the slide's contents
  // away.
  data.m_Plate = std::move(slide);
  data.m_SubPlate[0] = std::move(field);
  data.m_strImagePath = path;
  data.fieldZeroPicture_ = path;
  return true;
}

}  // namespace acquisition
