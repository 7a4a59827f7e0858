#pragma once
// The preprocessed space a spectrum library is compared in, and how far a spectrum lies from it.
//
// Every spectrum (stored or tested) is prepared on the library's grid (spectrum_preparation.h),
// moved along the axis by the shift, within +-kMaxShift cm^-1, that best matches it to one of the
// library's class means (a calibration drift of the instrument), divided by its spectral
// response against the class mean it matches best (responseMultiplier: another instrument's
// response rising or falling along the axis), and normalised to unit length over the compared
// points; the training rows the components are fitted on are prepared and normalised alone. The library's vectors give principal components (principal_components.h);
// a vector x with scores t = V'(x - m) then lies
//   - outside the components by its residual Q = |x - m - V t|^2, and
//   - within them at D^2 = min over classes c of (t - mu_c)' S^-1 (t - mu_c), mu_c the class's
//     mean scores and S the pooled covariance of the scores within the classes,
// together its distance d = Q / (q0 + Qn) + D^2 / h0, as in data-driven SIMCA (A. L. Pomerantsev
// and O. Ye. Rodionova, "Concept and role of extreme objects in PCA/SIMCA", Journal of
// Chemometrics 28, 2014), q0 and h0 the medians of the library's own Q and D^2. The spectrum's
// own noise, measured point by point (spectrum_preparation.h), is carried through: Qn is what it
// leaves outside the components after the chain's smoothing, and its covariance along the
// components N = V' diag(sigma^2) V is added to S, so a noisy spectrum of a library kind lies
// about as far as a clean one.
//
// A band of the spectrum's own is a structured residual, a few points wide, which the sum of
// squares Q dilutes among the noise of all the others. So the residual is also smoothed by a
// kernel of a Raman band's width (a matched filter), and its largest excess, in deviations of
// what the noise and the library's own misfit leave there, is a second measure: the band excess.
//
// The thresholds come from the library itself, by cross-validation: the rows are dealt into
// kFolds folds (within each class in turn), and each fold is placed in the space built from the
// others, as a test spectrum is. This is done at several noise levels (shot noise, its variance
// proportional to the counts, added to each held-out row until its peak signal-to-noise ratio is
// 1 / level), and the thresholds at level L are the kRejectionQuantile quantiles of the held-out
// distances and band excesses at L, by the plotting position q (n + 1), extrapolated beyond the
// largest value where a library of few rows needs it; for the band excess, the largest over the
// points, no lower than the quantile of the Gumbel distribution of the same mean and deviation.
// A test spectrum beyond either threshold at its own noise level is farther from the library
// than 99 % of its own spectra: "no match".
//
// The pooled components let through a spectrum that one class's model reaches only by a
// combination none of its members shows (a carotenoid crystal is the pigmented coccus with its
// protein and lipid taken away). So each spectrum is also held against the class means nearest
// it, each class on its own, as a class model of SIMCA is (S. Wold, "Pattern recognition by
// means of disjoint principal components models", Pattern Recognition 8, 1976), but by its
// mean profile m_c alone, with what an instrument does to a profile (moved along the axis, its
// bands wider or narrower, a tilted spectral response: m_c's first and second derivatives and
// m_c times a ramp): what x keeps outside those four directions says whether the spectrum shows
// the bands every member of class c shows, in their proportions. Its largest band-pass excess, in
// deviations of what the spectrum's noise and the class's own members' spread (their residuals
// against their class mean, point by point, from the held-out rows) give there, is the class
// excess; the smallest over the nearest classes is compared with its own threshold, the
// kRejectionQuantile quantile of the held-out rows' class excesses, pooled over the classes
// (each row against its own class's spread, so that every class's rows share one calibration),
// no lower at a level than at a noisier one. A spectrum beyond it is "no match" as well.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "identification/byte_io.h"
#include "identification/principal_components.h"
#include "identification/spectrum_preparation.h"

namespace identification {

inline constexpr double kMaxShift = 6;             // cm^-1
inline constexpr std::size_t kSpaceComponents = 30;
inline constexpr int kFolds = 5;
// Each of the three measures (distance, band excess, class excess) refuses about half a percent
// of the library's own spectra, together (as they overlap) one to one and a half.
inline constexpr double kRejectionQuantile = 0.995;
// The full width at half height of the matched filter's kernel: a Raman band of a cell.
inline constexpr double kBandWidth = 16;  // cm^-1
// The share of a spectrum's unit-length vector that its own noise may take at most.
inline constexpr double kMaxNoiseShare = 0.5;
// Components are fitted on at most this many rows, spread over the training rows.
inline constexpr std::size_t kComponentRows = 600;
// The class excess is taken over this many class means nearest a spectrum (by D^2), by a
// band-pass filter whose surround is this many times the band width wide (64 cm^-1 at half
// height: the widest band of a cell, the C-H stretch, passes about half).
inline constexpr std::size_t kClassesChecked = 3;
inline constexpr double kClassSurround = 4;

// Training rows: the intensities of each row on the grid (grid.points() values each) and its
// class in 0 .. classes-1.
struct SpaceRows {
  std::vector<std::vector<float>> intensities;
  std::vector<int> labels;
  int classes = 0;
};

// A spectrum placed in the space.
struct Placement {
  bool placed = false;              // false: not on the grid (too little common range) or no signal
  std::vector<double> vector;       // unit length over the compared points, 0 elsewhere
  std::vector<double> scores;       // along the components
  double shift = 0;                 // cm^-1 the spectrum was moved by
  double residual = 0;              // Q
  std::vector<double> within;       // D^2 to each class
  double distance = 0;              // d, to the nearest class
  double threshold = 0;             // at the spectrum's noise level
  double bandExcess = 0;            // the matched filter's largest excess
  double bandThreshold = 0;         // at the spectrum's noise level
  double classExcess = 0;           // the smallest over the nearest classes' mean profiles
  double classThreshold = 0;        // at the spectrum's noise level
  double noiseLevel = 0;
  double signalNorm = 0;            // of the prepared, shifted spectrum over the compared points
  double noiseShare = 0;            // of the unit-length vector's square that is noise, smoothed
  double noiseResidual = 0;         // Qn: what the noise alone leaves outside the components
  int spikes = 0;
  bool outside() const {
    return !placed || distance > threshold || bandExcess > bandThreshold || classExcess > classThreshold;
  }
};

// y (on the grid, prepared as `prepared`) with shot noise added, its variance proportional to
// the counts, until its strongest band stands 1 / level deviations above its floor; y itself
// when it is that noisy already. The same seed gives the same noise.
std::vector<double> withShotNoise(std::span<const double> y, const PreparedSpectrum& prepared, double level,
                                  std::uint64_t seed);

// The kRejectionQuantile quantile of a statistic that is the largest of many values (the band
// and the class excess, each the largest over the points), from a sample of it: the sample's
// own by the plotting position q (n + 1), no lower than the quantile of the Gumbel distribution
// of the sample's mean and deviation; of a sample too small to hold the quantile, the Gumbel
// distribution's alone.
double extremeQuantile(const std::vector<double>& sample);

class LibrarySpace {
 public:
  // Builds the space over grid points first .. last from `rows`, with its thresholds when
  // `calibrate` is set. False when the rows give no component (all alike) or no class has rows.
  bool build(const ComparisonGrid& grid, const SpaceRows& rows, int first, int last,
             const PreparationOptions& options = {}, bool calibrate = true);

  bool built() const { return components_.components() > 0; }
  int first() const { return first_; }
  int last() const { return last_; }
  const ComparisonGrid& grid() const { return grid_; }
  const PreparationOptions& options() const { return options_; }

  // Places the spectrum (x, y) (any axis): prepared, aligned, normalised, projected, measured.
  Placement place(std::span<const double> x, std::span<const double> y) const;
  // Places a spectrum already prepared on this space's grid and range.
  Placement place(const PreparedSpectrum& prepared) const;
  // The vector of a training row as the space sees it (prepared, not shifted, unit length).
  std::vector<double> vectorOf(std::span<const float> intensities) const;

  // The unit-length mean vector of class c, 0 where compared points are not.
  const std::vector<double>& classMean(int c) const { return classMeans_[static_cast<std::size_t>(c)]; }
  int classes() const { return static_cast<int>(classMeans_.size()); }
  // The rejection thresholds of the distance, the band excess and the class excess at noise
  // level `level` (interpolated between calibrated levels).
  double thresholdAt(double level) const;
  double bandThresholdAt(double level) const;
  double classThresholdAt(double level) const;
  // The noisiest level calibrated: a spectrum noisier than this is not placed.
  double maxNoiseLevel() const;

  std::size_t components() const { return components_.components(); }

  // The binary form a library cache keeps.
  void write(ByteWriter& out) const;
  // Reads what write() wrote for `grid`; false, and not built, on short or inconsistent bytes.
  bool read(ByteReader& in, const ComparisonGrid& grid);
  // The most bytes write() takes for a grid of `points`, `classes` and `components`.
  static std::uint64_t maxWrittenBytes(std::uint64_t points, std::uint64_t classes, std::uint64_t components);

 private:
  // Components (at most `components`) and class statistics from prepared vectors (no thresholds).
  bool fit(const std::vector<std::vector<double>>& vectors, const std::vector<int>& labels, int classes,
           std::size_t components);
  // What the calibration keeps of a held-out row placed: the square of the matched filter's
  // output less what the noise gives it, point by point, of its residual outside the components
  // (`filtered`) and of its residual against the mean of its own class `ownClass` (`classFiltered`).
  struct Filtered {
    std::vector<double> filtered, classFiltered;
    int ownClass = -1;
  };
  // Q, D^2, d, the band excess and the class excess of a placed spectrum whose noise per point
  // of the unit-length vector is `variance`, of which the smoothing leaves `gain`.
  void measure(Placement* p, const std::vector<double>& variance, double gain, Filtered* filtered) const;
  // What noise of `variance` point by point gives the output of the filter `kern` at each
  // compared point: the sum of w^2 v over its reach.
  std::vector<double> filteredNoise(const std::vector<double>& kern, const std::vector<double>& variance) const;
  // The largest output of the filter `kern` on `residual` over the compared points, in
  // deviations of what the noise (`noise`, from filteredNoise) and `misfit` (none when empty)
  // give it there; `filtered`, when given, gets the square of the output less the noise's.
  double largestExcess(const std::vector<double>& kern, const std::vector<double>& residual,
                       const std::vector<double>& noise, const std::vector<double>& misfit,
                       std::vector<double>* filtered) const;
  // What x keeps, over the compared points, outside the mean profile of class c, its first and
  // second derivatives by abscissa and the profile times a ramp along the axis.
  std::vector<double> classResidual(const std::vector<double>& x, int c) const;
  // The matched filter's Gaussian of a band's width (kBandWidth at half height), less, for
  // `surround` > 1, a Gaussian of `surround` times that width of the same sum (a band-pass).
  std::vector<double> kernel(double surround = 0) const;
  // The spectral response of an aligned, unit-length vector against its nearest class mean
  // (responseMultiplier, of degree options_.responseDegree), point by point; empty when none is
  // corrected.
  std::vector<double> responseOf(const std::vector<double>& vector) const;
  Placement placeFiltered(const PreparedSpectrum& prepared, Filtered* filtered) const;
  std::vector<double> normalised(std::vector<double> signal) const;
  double alignment(std::span<const double> signal, std::vector<double>* shifted, double* norm) const;

  ComparisonGrid grid_;
  PreparationOptions options_;
  int first_ = 0, last_ = -1;
  PrincipalComponents components_;
  std::vector<std::vector<double>> classMeans_;  // in the vector space, unit length
  std::vector<std::vector<double>> scoreMeans_;  // mu_c
  std::vector<double> within_;                   // S, k x k
  double noiseGain_ = 1;                         // of the smoothing
  double q0_ = 1, h0_ = 1;
  std::vector<double> misfit_;                   // the library's own mean square filtered residual,
                                                 // beyond the noise
  std::vector<std::vector<double>> classMisfit_; // each class's members' mean square filtered
                                                 // residual against their mean, beyond the noise
  std::vector<double> levels_, thresholds_;      // calibrated noise levels, ascending
  std::vector<double> bandThresholds_, classThresholds_;
};

}  // namespace identification
