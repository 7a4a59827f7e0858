#include "identification/nearest_spectrum.h"

#include <cmath>

namespace identification {

double euclideanDistance(const double* test, const double* reference, int points) {
  double sum = 0;
  for (int i = 0; i < points; ++i) {
    const double d = test[i] - reference[i];
    sum += d * d;
  }
  return std::sqrt(sum);
}

int firstNonFinitePoint(const double* spectrum, int points) {
  for (int i = 0; i < points; ++i)
    if (!std::isfinite(spectrum[i])) return i;
  return -1;
}

void NearestSpectrum::reset() { *this = NearestSpectrum(); }

bool NearestSpectrum::offer(int index, double distance) {
  ++compared_;
  // A NaN would never compare smaller, so as the first best it would win every identification.
  if (!std::isfinite(distance)) {
    ++uncompared_;
    return false;
  }
  if (bestIndex_ >= 0 && !(distance < bestDistance_)) return false;
  bestIndex_ = index;
  bestDistance_ = distance;
  return true;
}

}  // namespace identification
