/*
 * Smooths a spectrum, subtracts a baseline estimated from the smoothed values and scales the rest
 * to unit length. Both smoothing and baseline solve a WhittakerSystem; the baseline does so
 * repeatedly with changing weights.
 */
#include "identification/preprocessing.h"

#include <algorithm>
#include <cmath>

#include "identification/banded_whittaker.h"

namespace identification {

std::vector<double> whittakerSmooth(std::span<const double> y, double smoothness) {
  const int n = static_cast<int>(y.size());
  std::vector<double> smooth(y.begin(), y.end());
  // The negated comparison also turns away a NaN smoothness.
  if (n < 3 || !(smoothness > 0)) return smooth;
  WhittakerSystem system(n, smoothness);
  const std::vector<double> ones(y.size(), 1.0);
  std::vector<double> z(y.size());
  if (system.solve(ones, y, z)) smooth = std::move(z);
  return smooth;
}

std::vector<double> alsBaseline(std::span<const double> y, const BaselineOptions& options) {
  const int n = static_cast<int>(y.size());
  std::vector<double> baseline(y.begin(), y.end());
  if (n < 3) return baseline;
  WhittakerSystem system(n, options.smoothness);
  std::vector<double> weights(y.size(), 1.0), z(y.size());
  for (int round = 0; round < std::max(1, options.iterations); ++round) {
    // A failed solve gives back the input as its own baseline, so preprocessSpectrum is left with
    // zeros.
    if (!system.solve(weights, y, z)) return baseline;
    // With asymmetry 0.01 a point above the curve weighs 0.01 and any other 0.99, which pulls the
    // next curve down under the bands.
    for (std::size_t i = 0; i < y.size(); ++i) weights[i] = y[i] > z[i] ? options.asymmetry : 1 - options.asymmetry;
  }
  return z;
}

void normaliseToUnitLength(std::span<double> x) {
  double sum = 0;
  for (double v : x) sum += v * v;
  if (!(sum > 0) || !std::isfinite(sum)) return;
  const double scale = 1 / std::sqrt(sum);
  for (double& v : x) v *= scale;
}

std::vector<double> preprocessSpectrum(const double* intensities, const BaselineOptions& options) {
  // The pointer carries no length: the caller must provide at least kComparedPoints values.
  std::vector<double> y = whittakerSmooth(std::span<const double>(intensities, kComparedPoints), options.noiseSmoothness);
  const std::vector<double> baseline = alsBaseline(y, options);
  for (std::size_t i = 0; i < y.size(); ++i) y[i] -= baseline[i];
  normaliseToUnitLength(y);
  return y;
}

}  // namespace identification
