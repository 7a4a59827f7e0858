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

}  // namespace

int removeCosmicRays(std::span<double> y, const CosmicRayOptions& options) {
  const std::size_t n = y.size();
  if (n < 4) return 0;
  std::vector<double> d(n - 1);
  for (std::size_t i = 1; i < n; ++i) d[i - 1] = y[i] - y[i - 1];
  const double centre = median(d);
  std::vector<double> deviation(d.size());
  for (std::size_t i = 0; i < d.size(); ++i) deviation[i] = std::abs(d[i] - centre);
  const double mad = median(deviation);
  if (!(mad > 0) || !std::isfinite(mad)) return 0;

  // An outlying rise d_{i-1} = y_i - y_{i-1} climbs to a spike point (i), an outlying fall
  // drops from one (i - 1): so a ray with a tail spilling into the next pixels marks them all,
  // and the spectrum's own point after the ray is kept.
  std::vector<char> spike(n, 0);
  for (std::size_t i = 1; i < n; ++i)
    if (0.6745 * deviation[i - 1] / mad > options.threshold) spike[d[i - 1] > centre ? i : i - 1] = 1;

  int replaced = 0;
  const std::vector<double> original(y.begin(), y.end());
  const auto reach = static_cast<std::ptrdiff_t>(std::max(options.neighbourhood, 1));
  for (std::size_t i = 0; i < n; ++i) {
    if (!spike[i]) continue;
    double sum = 0;
    int count = 0;
    const std::ptrdiff_t centreIndex = static_cast<std::ptrdiff_t>(i);
    for (std::ptrdiff_t j = std::max<std::ptrdiff_t>(0, centreIndex - reach);
         j <= std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(n) - 1, centreIndex + reach); ++j)
      if (!spike[static_cast<std::size_t>(j)]) sum += original[static_cast<std::size_t>(j)], ++count;
    if (count == 0) continue;
    y[i] = sum / count;
    ++replaced;
  }
  return replaced;
}

}  // namespace identification
