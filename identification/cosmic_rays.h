#pragma once
// Removal of cosmic-ray spikes from one spectrum (D. A. Whitaker and K. Hayes, "A simple algorithm
// for despiking Raman spectra", Chemometrics and Intelligent Laboratory Systems 179, 2018).
//
// A cosmic ray lifts one to a few detector pixels far above their neighbours, so the first
// differences d_i = y_i - y_{i-1} that enter and leave it are outliers among the differences of
// the spectrum. Each difference gets its modified z-score (B. Iglewicz and D. C. Hoaglin, 1993)
//   z_i = 0.6745 (d_i - median(d)) / MAD(d),   MAD(d) = median_j |d_j - median(d)|,
// and the points an outlying difference climbs to or drops from are candidates.
//
// In a well-measured spectrum the flanks of the sharpest bands are outlying differences too, so a
// run of neighbouring candidates is taken for a ray only where it is narrower than any band: at
// its highest point m, y_m stands above the mean of the spectrum `reach` cm^-1 to either side
// (interpolated) by more than `narrowness` of its height above the lowest point within four
// times `reach`. A
// Lorentzian band of full width w stands (2r/w)^2 / (1 + (2r/w)^2) of its height above the
// points r to either side: a half at w = 2r = 8 cm^-1, the narrowest band of a cell; a ray, one
// to three pixels of some 2 cm^-1 with its spill, stands eight tenths and more, also where the
// file's axis is denser than the detector's and the ray spreads over more points. Each point of
// a ray is then replaced by the mean of the points within `neighbourhood` of it that are not
// candidates.

#include <span>

namespace identification {

struct CosmicRayOptions {
  // Modified z-score above which a difference makes candidates (Whitaker and Hayes's value): a
  // ray twice as high as the strongest band of a spectrum at a peak signal-to-noise ratio of 10
  // is found.
  double threshold = 6;
  // How much sharper than its surroundings a run's top must be to be a ray, measured `reach`
  // cm^-1 to either side (see above).
  double narrowness = 0.65;
  double reach = 4;
  // The same for a point next to a ray already found, once the ray's points are set to their
  // surroundings: its spill, which an axis denser than the detector's spreads over several
  // points, stands out by more; the flank of a band the ray stands on by less (about a third).
  double spillNarrowness = 0.45;
  // Half width, in points, of the window whose non-spike points replace a spike point.
  int neighbourhood = 4;
};

// Replaces the spike points of the spectrum (x, y) in place (abscissae rising or falling, cm^-1);
// returns how many points were replaced. Spectra of fewer than four points, or whose differences
// do not vary (MAD 0), are left as they are.
int removeCosmicRays(std::span<const double> x, std::span<double> y, const CosmicRayOptions& options = {});

}  // namespace identification
