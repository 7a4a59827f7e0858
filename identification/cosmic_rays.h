#pragma once
// Removal of cosmic-ray spikes from one spectrum (D. A. Whitaker and K. Hayes, "A simple algorithm
// for despiking Raman spectra", Chemometrics and Intelligent Laboratory Systems 179, 2018).
//
// A cosmic ray lifts one to a few detector pixels far above their neighbours, so the first
// differences d_i = y_i - y_{i-1} that enter and leave it are outliers among the differences of
// the spectrum, whose bands rise over several pixels. Each difference gets its modified z-score
// (B. Iglewicz and D. C. Hoaglin, 1993)
//   z_i = 0.6745 (d_i - median(d)) / MAD(d),   MAD(d) = median_j |d_j - median(d)|,
// and point i is taken for a spike where |z_i| exceeds the threshold. Each spike point is then
// replaced by the mean of the points within `neighbourhood` of it that are not spikes.

#include <span>

namespace identification {

struct CosmicRayOptions {
  // Modified z-score above which a difference is a spike's. Whitaker and Hayes take 3.5 for
  // spectra whose bands are wide against the pixel; the workstation's sharpest bands (the
  // phenylalanine band at 1004 cm^-1, some four pixels wide) climb by several times the noise
  // per pixel, so the threshold sits above the steepest flank of a well-measured band.
  double threshold = 40;
  // Half width, in points, of the window whose non-spike points replace a spike point.
  int neighbourhood = 4;
};

// Replaces the spike points of `y` in place; returns how many points were replaced. Spectra of
// fewer than four points, or whose differences do not vary (MAD 0), are left as they are.
int removeCosmicRays(std::span<double> y, const CosmicRayOptions& options = {});

}  // namespace identification
