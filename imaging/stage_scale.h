#pragma once
// The scale between the pictures of the fields of view and the stage: 6.5 pixels per micrometre
// along x and 3.6 along y. Stage positions are micrometres from the centre of the field; the cell
// detection turns pixels into them and the specimen turns them back into pixels.

namespace celvane {

inline constexpr double kPixelsPerMicrometreX = 6.5;
inline constexpr double kPixelsPerMicrometreY = 3.6;

}  // namespace celvane
