#pragma once
// Comparison by abscissa: a spectrum measured on one Raman-shift axis brought onto another.
//
// Two axes are the same when they have as many points and their abscissae agree within
// kSameAxisTolerance at every point; a spectrum on the same axis is taken as it is. Otherwise its
// intensities are interpolated linearly onto the points of the other axis that lie within its own
// range (the common range); points outside it have no value. Where the common range is less than
// kMinimumCommonShare of the spectrum's own range, the two are not compared at all.

#include <span>
#include <vector>

namespace identification {

// cm^-1
inline constexpr double kSameAxisTolerance = 0.01;
inline constexpr double kMinimumCommonShare = 0.5;
// Two axes sample alike where the spacing of one's points stays within this share of the
// other's spacing at the same place.
inline constexpr double kSameSamplingShare = 0.1;

bool sameAxis(std::span<const double> a, std::span<const double> b);

// A spectrum on a target axis: values at points first .. last of the target (inclusive), the
// others 0; covered is false when no target point lies within the spectrum's range.
struct Resampled {
  std::vector<double> y;  // the target's number of points
  int first = 0, last = -1;
  bool covered() const { return last >= first; }
};

// The spectrum (x, y), its abscissae ascending or descending (strictly), on the axis `target`
// (ascending). On the same axis the values are copied. Values outside the common range are 0.
Resampled resampleOnto(std::span<const double> x, std::span<const double> y, std::span<const double> target);

// The share of the spectrum's own range (max x - min x) that the common range with `target`
// covers: 1 when the target spans the whole spectrum, 0 when they do not overlap.
double commonRangeShare(std::span<const double> x, std::span<const double> target);

// Whether the axis x (ascending or descending) samples the axis `target` (ascending) as densely
// as it is sampled itself: over their common range, every interval of x within
// kSameSamplingShare of the spacing of `target` there. A spectrum read on such an axis and
// interpolated onto `target` keeps what `target` resolves; one of an axis coarser (or finer, and
// interpolated from a coarser measurement) does not.
bool sameSampling(std::span<const double> x, std::span<const double> target);

// The spectrum y on the axis `grid` (ascending) as a measurement on the axis `through` (ascending
// or descending) gives it back on the grid: read at the points of `through` and interpolated back
// onto the grid, both linearly, as a test spectrum measured on `through` comes onto the grid.
// Values outside the common range are 0.
Resampled throughAxis(std::span<const double> grid, std::span<const double> y, std::span<const double> through);

}  // namespace identification
