/*
 * Turns a stored spectrum's text into its points and tells whether two abscissa axes differ over
 * their first kComparedPoints positions.
 */
#include "identification/identification_method.h"

#include <algorithm>

#include "formats/spectrum_text.h"
#include "identification/nearest_spectrum.h"

namespace identification {

Identification::Points pointsOfText(const std::string& raman) {
  SpectrumPoints whole = allStoredPoints(raman);
  return {std::move(whole.x), std::move(whole.y)};
}

bool comparedAbscissaeDiffer(std::span<const double> testAxis, const Identification::Points& shown) {
  std::vector<double> test(kComparedPoints), stored(kComparedPoints);
  // An axis shorter than kComparedPoints keeps zeros in its remaining places, so neither copy
  // reads past its source.
  std::copy_n(testAxis.begin(), std::min<std::size_t>(testAxis.size(), kComparedPoints), test.begin());
  std::copy_n(shown.x.begin(), std::min<std::size_t>(shown.x.size(), kComparedPoints), stored.begin());
  return !sameAxis(test.data(), stored.data(), kComparedPoints);
}

}  // namespace identification
