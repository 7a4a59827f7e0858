#include "identification/cosmic_rays.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace identification {

namespace {

double median(std::vector<double> v) {
  const auto middle = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), middle, v.end());
  if (v.size() % 2 == 1) return *middle;
  return (*middle + *std::max_element(v.begin(), middle)) / 2;
}

// y interpolated at `distance` cm^-1 from point `from`, towards higher indices (step 1) or
// lower (step -1); false where the spectrum ends before.
bool at(std::span<const double> x, std::span<const double> y, std::ptrdiff_t from, int step, double distance,
        double* value) {
  const auto n = static_cast<std::ptrdiff_t>(y.size());
  const double origin = x[static_cast<std::size_t>(from)];
  for (std::ptrdiff_t i = from; i + step >= 0 && i + step < n; i += step) {
    const auto a = static_cast<std::size_t>(i), b = static_cast<std::size_t>(i + step);
    const double da = std::abs(x[a] - origin), db = std::abs(x[b] - origin);
    if (db >= distance) {
      *value = db > da ? y[a] + (distance - da) / (db - da) * (y[b] - y[a]) : y[b];
      return true;
    }
  }
  return false;
}

// What y at point `from` would be without a ray there: the mean of y `distance` cm^-1 to either
// side; nearer an end of the spectrum, the line through the one side's values at `distance` and
// twice that, so that the slope of a strong background there is not taken for a ray.
double besides(std::span<const double> x, std::span<const double> y, std::ptrdiff_t from, double distance) {
  double below = 0, above = 0, further = 0;
  const bool hasBelow = at(x, y, from, -1, distance, &below), hasAbove = at(x, y, from, 1, distance, &above);
  if (hasBelow && hasAbove) return (below + above) / 2;
  const int step = hasBelow ? -1 : 1;
  if ((hasBelow || hasAbove) && at(x, y, from, step, 2 * distance, &further)) return 2 * (hasBelow ? below : above) - further;
  return y[static_cast<std::size_t>(from)];
}

}  // namespace

int removeCosmicRays(std::span<const double> x, std::span<double> y, const CosmicRayOptions& options) {
  const std::size_t n = y.size();
  if (n < 4 || x.size() != n) return 0;
  std::vector<double> d(n - 1);
  for (std::size_t i = 1; i < n; ++i) d[i - 1] = y[i] - y[i - 1];
  const double centre = median(d);
  std::vector<double> deviation(d.size());
  for (std::size_t i = 0; i < d.size(); ++i) deviation[i] = std::abs(d[i] - centre);
  const double mad = median(deviation);
  if (!(mad > 0) || !std::isfinite(mad)) return 0;
  // Shot noise grows with the counts, so each difference is weighed against the spread of the
  // differences of its own block of kBlock (and the spectrum's, where that is larger).
  constexpr std::size_t kBlock = 64;
  std::vector<double> spread(d.size(), mad);
  for (std::size_t start = 0; start < d.size(); start += kBlock) {
    const std::size_t end = std::min(d.size(), start + kBlock);
    if (end - start < kBlock / 2) {  // a short last block takes its neighbour's
      if (start > 0) std::fill(spread.begin() + static_cast<std::ptrdiff_t>(start), spread.end(), spread[start - 1]);
      break;
    }
    const double local = median(std::vector<double>(deviation.begin() + static_cast<std::ptrdiff_t>(start),
                                                    deviation.begin() + static_cast<std::ptrdiff_t>(end)));
    std::fill(spread.begin() + static_cast<std::ptrdiff_t>(start), spread.begin() + static_cast<std::ptrdiff_t>(end),
              std::max(local, mad));
  }

  // An outlying rise d_{i-1} = y_i - y_{i-1} climbs to a candidate (i), an outlying fall drops
  // from one (i - 1): so a ray with a tail spilling into the next pixels marks them all.
  std::vector<char> candidate(n, 0);
  for (std::size_t i = 1; i < n; ++i)
    if (0.6745 * deviation[i - 1] / spread[i - 1] > options.threshold) candidate[d[i - 1] > centre ? i : i - 1] = 1;

  const auto reach = static_cast<std::ptrdiff_t>(std::max(options.neighbourhood, 1));
  const auto count = static_cast<std::ptrdiff_t>(n);
  std::vector<char> ray(n, 0);
  // The mean of the points of y within `reach` of i that are not marked in `left`.
  auto surroundings = [&](const std::vector<char>& left, std::ptrdiff_t i, double* mean) {
    double sum = 0;
    int used = 0;
    for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(0, i - reach); j <= std::min(count - 1, i + reach); ++j)
      if (!left[static_cast<std::size_t>(j)]) sum += y[static_cast<std::size_t>(j)], ++used;
    if (used == 0) return false;
    *mean = sum / used;
    return true;
  };
  // How much sharper point i of `values` is than a band: its excess over the spectrum `reach`
  // cm^-1 to either side, as a share of its height above the lowest point within four times that
  // (above the floor, not above the rest of a band it stands on: a band of 2 reach is down to a
  // seventeenth there).
  auto narrowness = [&](std::span<const double> values, std::ptrdiff_t i) {
    const double top = values[static_cast<std::size_t>(i)];
    double floor = top;
    for (std::ptrdiff_t j = i; j >= 0 && std::abs(x[static_cast<std::size_t>(j)] - x[static_cast<std::size_t>(i)]) <= 4 * options.reach; --j)
      floor = std::min(floor, values[static_cast<std::size_t>(j)]);
    for (std::ptrdiff_t j = i; j < count && std::abs(x[static_cast<std::size_t>(j)] - x[static_cast<std::size_t>(i)]) <= 4 * options.reach; ++j)
      floor = std::min(floor, values[static_cast<std::size_t>(j)]);
    return top > floor ? (top - besides(x, values, i, options.reach)) / (top - floor) : 0.0;
  };
  // In each run of candidates, its sharpest point is a ray's while it is narrower than a band;
  // it is then set to the mean of the points near it that are no candidates and the run looked
  // at again, so a ray's spill into the next pixels is found once the ray's top is gone, and the
  // flank of a band the ray stands on is left.
  std::vector<double> work(y.begin(), y.end());
  for (std::ptrdiff_t a = 0; a < count;) {
    if (!candidate[static_cast<std::size_t>(a)]) { ++a; continue; }
    std::ptrdiff_t b = a;
    while (b + 1 < count && candidate[static_cast<std::size_t>(b + 1)]) ++b;
    for (;;) {
      std::ptrdiff_t sharpest = -1;
      double most = 0;
      for (std::ptrdiff_t i = a; i <= b; ++i) {
        if (ray[static_cast<std::size_t>(i)]) continue;
        const bool besideRay = (i > 0 && ray[static_cast<std::size_t>(i - 1)]) || (i + 1 < count && ray[static_cast<std::size_t>(i + 1)]);
        const double share = narrowness(work, i) / (besideRay ? options.spillNarrowness : options.narrowness);
        if (share > std::max(most, 1.0)) most = share, sharpest = i;
      }
      if (sharpest < 0) break;
      ray[static_cast<std::size_t>(sharpest)] = 1;
      if (!surroundings(candidate, sharpest, &work[static_cast<std::size_t>(sharpest)])) break;
    }
    a = b + 1;
  }

  // Each ray's point: the mean of the measured points within `neighbourhood` that are no ray's.
  int replaced = 0;
  std::vector<double> value(n);
  for (std::ptrdiff_t i = 0; i < count; ++i)
    if (ray[static_cast<std::size_t>(i)] && surroundings(ray, i, &value[static_cast<std::size_t>(i)])) ++replaced;
    else ray[static_cast<std::size_t>(i)] = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (ray[i]) y[i] = value[i];
  return replaced;
}

}  // namespace identification
