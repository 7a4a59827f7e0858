#pragma once
// Preprocessing of a spectrum before it is classified: the same chain for the stored spectra a
// classifier is trained on and for the test spectrum it names. Each step is a pure function over
// the intensities taken index by index (the abscissae are not read, as in the Euclidean
// comparison).
//
//   s = whittakerSmooth(y), over the first 1404 points
//   preprocessSpectrum = normaliseToUnitLength(s - alsBaseline(s))

#include <span>
#include <vector>

#include "identification/nearest_spectrum.h"

namespace identification {

// Parameters of the asymmetric least squares baseline.
struct BaselineOptions {
  // lambda: weight of the smoothness term. Larger values give a stiffer baseline; 1e5 follows a
  // fluorescence background over some hundred points while leaving Raman bands of a few to a few
  // tens of points above it.
  double smoothness = 1e5;
  // p: weight of points above the baseline (1 - p for points below). Small values keep the
  // baseline under the bands.
  double asymmetry = 0.01;
  // Reweighting rounds; the weights settle after a handful.
  int iterations = 10;
  // lambda of the light smoothing against shot noise that comes first. Small: a band a few
  // points wide keeps its shape.
  double noiseSmoothness = 30;
};

// The Whittaker smoother (P. H. C. Eilers, "A Perfect Smoother", Analytical Chemistry 75, 2003):
// the z that minimises sum_i (y_i - z_i)^2 + lambda * sum_i (z_i - 2 z_{i+1} + z_{i+2})^2, the
// solution of (I + lambda D'D) z = y. Fewer than three points, or lambda <= 0, leave y as it is.
std::vector<double> whittakerSmooth(std::span<const double> y, double smoothness);

// The asymmetric least squares baseline (P. H. C. Eilers and H. F. M. Boelens, "Baseline
// Correction with Asymmetric Least Squares Smoothing", 2005): the z that minimises
//   S(z) = sum_i w_i (y_i - z_i)^2 + lambda * sum_i (z_i - 2 z_{i+1} + z_{i+2})^2,
// i.e. the solution of (W + lambda D'D) z = W y with D the second-difference matrix, solved again
// after each reweighting w_i = p where y_i > z_i and w_i = 1 - p elsewhere (all w_i = 1 at first).
// Returns z, of y's length. Fewer than three points are returned unchanged (no curvature to
// penalise).
std::vector<double> alsBaseline(std::span<const double> y, const BaselineOptions& options = {});

// Vector (L2) normalisation: x_i / sqrt(sum_j x_j^2), so that spectra differing only by a factor
// of intensity become equal. A vector of zeros, or one holding a non-finite value, is left
// unchanged.
void normaliseToUnitLength(std::span<double> x);

// The whole chain over the first kComparedPoints intensities of `intensities`: baseline
// subtracted, then unit length. Returns kComparedPoints values.
std::vector<double> preprocessSpectrum(const double* intensities, const BaselineOptions& options = {});

}  // namespace identification
