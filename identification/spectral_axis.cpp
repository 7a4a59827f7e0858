/*
 * Moves spectra between abscissa axes by linear interpolation and judges whether two axes are
 * close enough for that to make sense. resampleOnto does the interpolating, and throughAxis runs
 * it twice to imitate a measurement on another axis. The functions share no state, but the walks
 * along an axis only move forward, so a target has to be ascending; a descending source is
 * reversed in a copy first.
 */
#include "identification/spectral_axis.h"

#include <algorithm>
#include <cmath>

namespace identification {

bool sameAxis(std::span<const double> a, std::span<const double> b) {
  if (a.size() != b.size()) return false;
  // The negated comparison makes a NaN abscissa count as a difference. Two empty axes are the
  // same.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(std::abs(a[i] - b[i]) <= kSameAxisTolerance)) return false;
  return true;
}

namespace {

// The spectrum's points in ascending order of abscissa.
void ascending(std::span<const double> x, std::span<const double> y, std::vector<double>* ax, std::vector<double>* ay) {
  ax->assign(x.begin(), x.end());
  // Both vectors are cut to the shorter length, so a point without its partner is dropped.
  ay->assign(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(std::min(x.size(), y.size())));
  ax->resize(ay->size());
  if (ax->size() > 1 && ax->front() > ax->back()) {
    std::reverse(ax->begin(), ax->end());
    std::reverse(ay->begin(), ay->end());
  }
}

}  // namespace

Resampled resampleOnto(std::span<const double> x, std::span<const double> y, std::span<const double> target) {
  Resampled out;
  out.y.assign(target.size(), 0.0);
  if (sameAxis(x, target) && y.size() >= x.size()) {
    std::copy_n(y.begin(), target.size(), out.y.begin());
    out.first = 0;
    out.last = static_cast<int>(target.size()) - 1;
    return out;
  }
  std::vector<double> ax, ay;
  ascending(x, y, &ax, &ay);
  if (ax.size() < 2) return out;
  // k is never moved back, which is why the target must ascend.
  std::size_t k = 1;  // ax[k - 1] <= t <= ax[k] for the current target point t
  for (std::size_t i = 0; i < target.size(); ++i) {
    const double t = target[i];
    if (t < ax.front() || t > ax.back()) continue;
    while (k + 1 < ax.size() && ax[k] < t) ++k;
    const double span = ax[k] - ax[k - 1];
    // With points (100, 10) and (102, 20), t = 101.5 gives share 0.75 and the value 17.5. Equal
    // neighbours give share 0 instead of a division by zero.
    const double share = span > 0 ? (t - ax[k - 1]) / span : 0;
    out.y[i] = ay[k - 1] + share * (ay[k] - ay[k - 1]);
    // True only at the first covered point, since last starts at -1.
    if (out.last < out.first) out.first = static_cast<int>(i);
    out.last = static_cast<int>(i);
  }
  return out;
}

double commonRangeShare(std::span<const double> x, std::span<const double> target) {
  if (x.size() < 2 || target.empty()) return 0;
  const auto [lowest, highest] = std::minmax_element(x.begin(), x.end());
  const double own = *highest - *lowest;
  const double low = std::max(*lowest, target.front()), high = std::min(*highest, target.back());
  if (!(own > 0)) return *lowest >= target.front() && *lowest <= target.back() ? 1 : 0;
  // A spectrum over 100 to 300 against a target from 200 to 1000 gives 100 / 200 = 0.5. Disjoint
  // ranges give a negative quotient, clamped to 0.
  return std::clamp((high - low) / own, 0.0, 1.0);
}

bool sameSampling(std::span<const double> x, std::span<const double> target) {
  if (sameAxis(x, target)) return true;
  if (x.size() < 2 || target.size() < 2) return false;
  std::vector<double> ax(x.begin(), x.end());
  if (ax.front() > ax.back()) std::reverse(ax.begin(), ax.end());
  std::size_t k = 1;  // target[k - 1] <= the interval's middle <= target[k]
  for (std::size_t i = 1; i < ax.size(); ++i) {
    const double middle = 0.5 * (ax[i - 1] + ax[i]);
    // Intervals whose middle lies outside the target are not judged; if that holds for all of
    // them, the result is true.
    if (middle < target.front() || middle > target.back()) continue;
    while (k + 1 < target.size() && target[k] < middle) ++k;
    const double spacing = target[k] - target[k - 1];
    // At a target spacing of 2, an interval of 1.9 passes and one of 2.3 does not.
    if (!(std::abs((ax[i] - ax[i - 1]) - spacing) <= kSameSamplingShare * spacing)) return false;
  }
  return true;
}

Resampled throughAxis(std::span<const double> grid, std::span<const double> y, std::span<const double> through) {
  std::vector<double> ascending(through.begin(), through.end());
  if (ascending.size() > 1 && ascending.front() > ascending.back()) std::reverse(ascending.begin(), ascending.end());
  const Resampled measured = resampleOnto(grid, y, ascending);
  if (!measured.covered()) return Resampled{std::vector<double>(grid.size(), 0.0)};
  // Only the covered points go back, otherwise the zeros outside them would be interpolated as
  // intensities.
  const auto from = static_cast<std::size_t>(measured.first), count = static_cast<std::size_t>(measured.last - measured.first + 1);
  return resampleOnto(std::span<const double>(ascending).subspan(from, count),
                      std::span<const double>(measured.y).subspan(from, count), grid);
}

}  // namespace identification
