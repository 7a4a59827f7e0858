#pragma once
// The chain that brings a measured spectrum onto the grid a library is compared on, shared by
// every method that works by abscissa ("SVM", "Correlation"), for the stored spectra and the test
// spectrum alike. In order:
//   1. cosmic rays removed (cosmic_rays.h), on the spectrum's own axis;
//   2. brought onto the grid by abscissa (spectral_axis.h), over the common range;
//   3. the noise measured point by point (localNoise): shot noise grows with the counts, so a
//      band's top or a strong background is noisier than the floor between bands;
//   4. a light Whittaker smoothing against the noise (banded_whittaker.h);
//   5. the baseline removed: penalised least squares reweighted with the logistic weight of arPLS
//      (S.-J. Baek, A. Park, Y.-J. Ahn and J. Choi, "Baseline correction using asymmetrically
//      reweighted penalized least squares smoothing", Analyst 140, 2015), but with the noise
//      (and the background's own roughness) measured point by point from the spectrum itself
//      rather than from the residuals below the baseline: so the baseline cannot sink under a strong or narrow fluorescence
//      background, as the plain asymmetric least squares and arPLS do once the background's
//      curvature exceeds what their smoothness allows (a hump of sigma 200 cm^-1 at ten times
//      the largest band);
//   6. the slide's band kept out of the baseline (its points take no part in it); the method
//      masks the band when it compares.
// Normalisation is left to the method, and so is the correction of the spectral response
// against a reference of the library (responseMultiplier), which needs the library's means.

#include <span>
#include <vector>

#include "identification/cosmic_rays.h"

namespace identification {

// The band of the CaF2 slide under every cell: the same in every spectrum, so it tells nothing.
inline constexpr double kSlideBandCentre = 322;     // cm^-1
inline constexpr double kSlideBandHalfWidth = 20;   // cm^-1, the band's wings and a shift of the axis

// The Raman-shift grid of a library: its points (ascending) and which of them are compared.
struct ComparisonGrid {
  std::vector<double> x;
  std::vector<unsigned char> compared;  // 0 inside the slide band
  // The grid on the abscissae `x` (ascending), the slide band masked.
  static ComparisonGrid on(std::span<const double> x);
  int points() const { return static_cast<int>(x.size()); }
};

struct PreparationOptions {
  CosmicRayOptions cosmicRays;
  double noiseSmoothness = 4;        // lambda of the smoothing, in grid points
  double baselineSmoothness = 3e4;   // lambda of the baseline, in grid points
  int baselineRounds = 40;           // reweightings at most; they settle in some ten
  // The share of the strongest band the baseline tolerates, however little noise there is.
  double toleranceShare = 0.05;
  // The degree of the polynomial multiplier by which a placed spectrum's spectral response is
  // corrected against its nearest class mean (responseMultiplier); 0: not corrected.
  int responseDegree = 1;
};

// A spectrum on the grid, before normalisation.
struct PreparedSpectrum {
  // The grid's points: the smoothed intensities less their baseline at points first .. last of the
  // common range, 0 outside it. In the slide band the baseline follows its neighbours (the band
  // takes no part in it) and the signal holds the band: a method masks it after any move along
  // the axis.
  std::vector<double> signal;
  int first = 0, last = -1;
  // sigma of the noise of the intensities on the grid before the smoothing, point by point (0
  // outside the common range), in the spectrum's counts.
  std::vector<double> deviation;
  double noise = 0;  // the deviation at the largest value of `signal`
  double noiseCorrelation = 0;  // of neighbouring points' noise (an interpolated axis's)
  double peak = 0;   // the largest value of `signal`
  int peakAt = -1;   // its grid point
  int spikes = 0;    // points replaced as cosmic rays
  bool covered() const { return last >= first; }
  // The noise against the strongest band: 1 / peak signal-to-noise ratio.
  double noiseLevel() const;
};

// Prepares the spectrum (x, y) (abscissae ascending or descending) on `grid`. The common range
// is limited further to grid points lowest .. highest when given. A spectrum that covers fewer
// than four grid points, or holds a value that is not finite, comes back not covered().
PreparedSpectrum prepareSpectrum(std::span<const double> x, std::span<const double> y, const ComparisonGrid& grid,
                                 const PreparationOptions& options = {}, int lowest = 0, int highest = -1);

// sigma of white noise from the second differences of y: 1.4826 MAD(d) / sqrt(6), to which white
// noise of deviation sigma gives a deviation of sqrt(6) sigma and a smooth background almost
// nothing; 0 for fewer than 4 points. With `lag`, d_i = y_{i+lag} - 2 y_i + y_{i-lag}.
double differenceNoise(std::span<const double> y, int lag = 1);
// The deviation of the noise of y point by point (step 3 above), by the noise model of a
// photon-counting detector: read noise and shot noise, the variance a + b m growing with the
// counts m (`level`, the smoothed y). The variance of each block of 64 points (differenceNoise
// squared) is fitted against the block's median level, a and b kept >= 0. Noise that an
// interpolation onto a denser axis has spread over neighbouring points hides from the
// differences of neighbours; the differences two points apart see it whole, so the deviations are
// scaled by the ratio of the two over the spectrum when it exceeds 1.
// Also the correlation of the noise of neighbouring points that this ratio shows.
struct LocalNoise {
  std::vector<double> deviation;
  double correlation = 0;
};
LocalNoise localNoise(std::span<const double> y, std::span<const double> level);
// 1.4826 MAD / sqrt(2) of the first differences of y: the noise of white noise, and more where y
// itself changes from point to point; localRoughness in blocks as localNoise.
double differenceRoughness(std::span<const double> y);
std::vector<double> localRoughness(std::span<const double> y);
// The variance a Whittaker smoothing of `lambda` leaves of unit white noise far from the ends:
// the sum of squares of its impulse response.
double smoothingNoiseGain(double lambda);
// The baseline under y that may stay sigma from it at each point: penalised least squares
// (banded_whittaker.h) reweighted with arPLS's logistic weight 1 / (1 + exp(2 (d - 2 sigma) /
// sigma)), d = y - z, until the weights settle; weights 0 where `excluded` is set.
std::vector<double> noiseWeightedBaseline(std::span<const double> y, std::span<const double> sigma,
                                          std::span<const unsigned char> excluded, double smoothness, int rounds);

// The spectral response of a spectrum against a reference, by extended multiplicative signal
// correction (EMSC: H. Martens and E. Stark, "Extended multiplicative signal correction and
// spectral interference subtraction", Journal of Pharmaceutical and Biomedical Analysis 9, 1991;
// N. K. Afseth and A. Kohler, "Extended multiplicative signal correction in vibrational
// spectroscopy, a tutorial", Chemometrics and Intelligent Laboratory Systems 117, 2012), its
// additive terms left to the baseline step: the multiplier P(u) = p0 + p1 u + ... of degree
// `degree` in u, the abscissa x scaled to -1 .. 1 over the points where `use` is set, that best
// explains `signal` as P times `reference` there (least squares). Returned point by point,
// scaled to a mean of 1 over those points and kept within kResponseBounds of it; 1 everywhere
// where the fit is not determined. The spectrum divided by it is measured as the reference was.
inline constexpr double kResponseBounds[] = {0.5, 1.5};
std::vector<double> responseMultiplier(std::span<const double> signal, std::span<const double> reference,
                                       std::span<const double> x, std::span<const unsigned char> use, int degree);

}  // namespace identification
