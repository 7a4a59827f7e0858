#include "identification/identification_method.h"

#include "formats/spectrum_text.h"
#include "identification/nearest_spectrum.h"

namespace identification {

Identification::Points pointsOfText(const std::string& raman) {
  Identification::Points points{std::vector<double>(kComparedPoints), std::vector<double>(kComparedPoints)};
  readSpectrumText(raman, points.x.data(), points.y.data(), kComparedPoints);
  return points;
}

}  // namespace identification
