#pragma once
// What a CCD behind the spectrograph adds to the Raman signal under the laser. A pure function of
// the signal, the parameters and the seeds: the same inputs give the same spectrum, so a run of
// acquisitions repeats exactly.
//
// The stored signal of a cell is taken as the expected counts of one reference exposure
// (kReferenceExposureS). An acquisition of t seconds then, point by point:
//   1. reads the signal at the pixel's wavenumber plus the slide's axis shift d (a calibration
//      offset common to every spectrum of one slide, uniform in [-maxAxisShift, +maxAxisShift]
//      cm^-1; linear interpolation between stored points, the end values beyond them);
//   2. scales it by the cell's intensity factor f (how much the cell scatters, the same for every
//      acquisition of one cell: 1 + cellFactorSpread * a standard normal, kept within 0.7..1.3;
//      1 off cells);
//   3. counts photons: a Poisson draw with mean max(0, f * signal * t / kReferenceExposureS)
//      (shot noise, exact below 50 counts and its normal approximation above);
//   4. adds read noise, normal with readNoiseCounts standard deviation;
//   5. adds cosmic rays: a Poisson number of hits with mean cosmicRaysPerSecond * t, each at a
//      random pixel, spikeCounts high (uniform between its bounds), spilling half and a quarter
//      of that into the next two pixels;
//   6. divides by t / kReferenceExposureS, so that spectra of any exposure share one scale (the
//      noise, not the level, changes with t), rounded to 0.01 so that the spectrum text keeps
//      every value without an exponent.
// Random numbers come from std::mt19937_64 (fully specified by the standard) with normals by
// the Box-Muller method, seeded per acquisition from (run seed, slide, cell, acquisition number).

#include <cstdint>
#include <vector>

namespace acquisition {

inline constexpr double kReferenceExposureS = 1.0;

struct DetectorParameters {
  double exposureS = 1.0;             // integration time of the acquisition, seconds (> 0)
  double readNoiseCounts = 6.0;       // read-out noise, counts (standard deviation)
  double cosmicRaysPerSecond = 0.05;  // mean cosmic-ray hits per second of exposure
  double spikeMinCounts = 800.0;      // height of a cosmic-ray spike, counts
  double spikeMaxCounts = 6000.0;
  double cellFactorSpread = 0.05;     // standard deviation of the per-cell intensity factor
  double maxAxisShift = 1.0;          // largest axis shift of a slide, cm^-1
};

struct DetectorSeed {
  std::uint64_t run = 1;          // the operator's seed (settings)
  std::uint64_t slide = 0;        // identifies the slide (its generator seed)
  std::int64_t cell = -1;         // index of the cell under the laser; -1 for none
  std::uint64_t acquisition = 0;  // number of the acquisition on this slide
};

// The intensities measured at the abscissae `x` (cm^-1, increasing) of a signal `y` (same size).
std::vector<double> detectorModel(const std::vector<double>& x, const std::vector<double>& y,
                                  const DetectorParameters& parameters, const DetectorSeed& seed);

// The parts of the model that stay fixed over acquisitions, for tests and documentation.
double slideAxisShift(const DetectorParameters& parameters, std::uint64_t run, std::uint64_t slide);
double cellIntensityFactor(const DetectorParameters& parameters, std::uint64_t run, std::uint64_t slide,
                           std::int64_t cell);

}  // namespace acquisition
