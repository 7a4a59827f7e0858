#include "identification/spectrum_preparation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "identification/banded_whittaker.h"
#include "identification/spectral_axis.h"

namespace identification {

namespace {

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  const auto middle = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), middle, v.end());
  return *middle;
}

bool allFinite(std::span<const double> v) {
  return std::all_of(v.begin(), v.end(), [](double a) { return std::isfinite(a); });
}

}  // namespace

ComparisonGrid ComparisonGrid::on(std::span<const double> x) {
  ComparisonGrid grid;
  grid.x.assign(x.begin(), x.end());
  grid.compared.resize(x.size());
  for (std::size_t i = 0; i < x.size(); ++i)
    grid.compared[i] = std::abs(x[i] - kSlideBandCentre) > kSlideBandHalfWidth;
  return grid;
}

double PreparedSpectrum::noiseLevel() const {
  return peak > 0 ? noise / peak : std::numeric_limits<double>::infinity();
}

double smoothingNoiseGain(double lambda) {
  if (!(lambda > 0)) return 1;
  constexpr int kPoints = 401;
  WhittakerSystem system(kPoints, lambda);
  std::vector<double> impulse(kPoints, 0.0), response(kPoints);
  impulse[kPoints / 2] = 1;
  if (!system.solve(std::vector<double>(kPoints, 1.0), impulse, response)) return 1;
  double sum = 0;
  for (double r : response) sum += r * r;
  return sum;
}

double differenceNoise(std::span<const double> y, int lag) {
  const auto l = static_cast<std::size_t>(std::max(lag, 1));
  if (y.size() < 2 * l + 2) return 0;
  std::vector<double> d(y.size() - 2 * l);
  for (std::size_t i = 2 * l; i < y.size(); ++i) d[i - 2 * l] = y[i] - 2 * y[i - l] + y[i - 2 * l];
  const double centre = median(d);
  for (double& v : d) v = std::abs(v - centre);
  return 1.4826 * median(std::move(d)) / std::sqrt(6.0);
}

double differenceRoughness(std::span<const double> y) {
  if (y.size() < 3) return 0;
  std::vector<double> d(y.size() - 1);
  for (std::size_t i = 1; i < y.size(); ++i) d[i - 1] = y[i] - y[i - 1];
  const double centre = median(d);
  for (double& v : d) v = std::abs(v - centre);
  return 1.4826 * median(std::move(d)) / std::sqrt(2.0);
}

namespace {

// `measure` of blocks of 64 points of y, interpolated linearly between the blocks' centres.
template <typename Measure>
std::vector<double> inBlocks(std::span<const double> y, Measure measure) {
  constexpr std::size_t kBlock = 64;
  const std::size_t n = y.size();
  std::vector<double> sigma(n, 0.0);
  if (n < 4) return sigma;
  std::vector<double> centres, values;
  for (std::size_t start = 0; start + 3 < n; start += kBlock) {
    const std::size_t end = std::min(n, start + kBlock + 2);
    centres.push_back(0.5 * static_cast<double>(start + end - 1));
    values.push_back(measure(y.subspan(start, end - start)));
  }
  for (std::size_t i = 0; i < n; ++i) {
    const double at = static_cast<double>(i);
    if (at <= centres.front() || centres.size() == 1) sigma[i] = values.front();
    else if (at >= centres.back()) sigma[i] = values.back();
    else {
      const auto upper = static_cast<std::size_t>(std::upper_bound(centres.begin(), centres.end(), at) - centres.begin());
      const double share = (at - centres[upper - 1]) / (centres[upper] - centres[upper - 1]);
      sigma[i] = values[upper - 1] + share * (values[upper] - values[upper - 1]);
    }
  }
  return sigma;
}

}  // namespace

std::vector<double> localRoughness(std::span<const double> y) {
  return inBlocks(y, [](std::span<const double> block) { return differenceRoughness(block); });
}

LocalNoise localNoise(std::span<const double> y, std::span<const double> level) {
  constexpr std::size_t kBlock = 64;
  const std::size_t n = y.size();
  LocalNoise out;
  out.deviation.assign(n, 0.0);
  std::vector<double>& sigma = out.deviation;
  if (n < 8 || level.size() != n) return out;
  const double near = differenceNoise(y, 1), apart = differenceNoise(y, 2);
  const double spread = near > 0 ? std::max(apart / near, 1.0) : 1.0;
  // Second differences of neighbours have the variance (6 - 8 rho) sigma^2 where neighbours
  // correlate by rho, those two apart 6 sigma^2 when points two apart do not.
  out.correlation = std::clamp(0.75 * (1 - 1 / (spread * spread)), 0.0, 0.75);
  // Each block's variance against its median level, fitted by v = a + b m, weighted by 1 / v^2
  // (each block's variance is known to about the same share of itself).
  double sw = 0, sm = 0, smm = 0, sv = 0, smv = 0;
  for (std::size_t start = 0; start + 8 <= n; start += kBlock) {
    const std::size_t size = std::min(kBlock + 2, n - start);
    const double v = std::pow(differenceNoise(y.subspan(start, size)), 2);
    if (!(v > 0)) continue;
    const double m = std::max(median(std::vector<double>(level.begin() + static_cast<std::ptrdiff_t>(start),
                                                         level.begin() + static_cast<std::ptrdiff_t>(start + size))), 0.0);
    const double w = 1 / (v * v);
    sw += w, sm += w * m, smm += w * m * m, sv += w * v, smv += w * m * v;
  }
  double a = near * near, b = 0;
  const double det = sw * smm - sm * sm;
  if (sw > 0 && det > 1e-12 * sw * smm) {
    a = (sv * smm - sm * smv) / det;
    b = (sw * smv - sm * sv) / det;
    if (b < 0) b = 0, a = sv / sw;
    else if (a < 0) a = 0, b = smm > 0 ? smv / smm : 0;
  } else if (sw > 0) {
    a = sv / sw;
  }
  // No point is quieter than a fifth of the spectrum's noise between its bands, where a block of
  // rounded or clipped values shows no differences at all.
  const double least = 0.2 * near;
  for (std::size_t i = 0; i < n; ++i)
    sigma[i] = spread * std::max(std::sqrt(std::max(a + b * std::max(level[i], 0.0), 0.0)), least);
  return out;
}

std::vector<double> noiseWeightedBaseline(std::span<const double> y, std::span<const double> sigma,
                                          std::span<const unsigned char> excluded, double smoothness, int rounds) {
  const std::size_t n = y.size();
  std::vector<double> z(y.begin(), y.end());
  if (n < 4) return z;
  WhittakerSystem system(static_cast<int>(n), smoothness);
  std::vector<double> w(n, 1.0);
  for (std::size_t i = 0; i < excluded.size() && i < n; ++i)
    if (excluded[i]) w[i] = 0;
  for (int round = 0; round < std::max(rounds, 1); ++round) {
    if (!system.solve(w, y, z)) break;
    bool settled = true;
    for (std::size_t i = 0; i < n; ++i) {
      if (i < excluded.size() && excluded[i]) continue;
      // arPLS's logistic weight with the noise known: near 1 within two deviations of the
      // baseline, near 0 above.
      const double s = std::max(sigma[i], 1e-12);
      const double e = std::clamp(2 * ((y[i] - z[i]) - 2 * s) / s, -700.0, 700.0);
      const double next = 1 / (1 + std::exp(e));
      settled = settled && std::abs(next - w[i]) < 1e-3;
      w[i] = next;
    }
    if (settled) break;
  }
  return z;
}

PreparedSpectrum prepareSpectrum(std::span<const double> x, std::span<const double> y, const ComparisonGrid& grid,
                                 const PreparationOptions& options, int lowest, int highest) {
  PreparedSpectrum out;
  const int points = grid.points();
  out.signal.assign(static_cast<std::size_t>(points), 0.0);
  const std::size_t count = std::min(x.size(), y.size());
  if (count < 4 || !allFinite(x.subspan(0, count)) || !allFinite(y.subspan(0, count))) return out;

  std::vector<double> measured(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(count));
  out.spikes = removeCosmicRays(x.subspan(0, count), measured, options.cosmicRays);

  Resampled onGrid = resampleOnto(x.subspan(0, count), measured, grid.x);
  const int first = std::max(onGrid.first, lowest);
  const int last = highest >= 0 ? std::min(onGrid.last, highest) : onGrid.last;
  if (!onGrid.covered() || last - first + 1 < 4) return out;

  const auto begin = onGrid.y.begin() + first;
  const std::size_t n = static_cast<std::size_t>(last - first + 1);
  std::vector<double> part(begin, begin + static_cast<std::ptrdiff_t>(n));
  std::vector<double> smooth(n);
  WhittakerSystem smoother(static_cast<int>(n), options.noiseSmoothness);
  const bool smoothed = options.noiseSmoothness > 0 && smoother.solve(std::vector<double>(n, 1.0), part, smooth);
  const LocalNoise noise = localNoise(part, smoothed ? smooth : part);
  const std::vector<double>& deviation = noise.deviation;
  out.noiseCorrelation = noise.correlation;
  if (smoothed) part = smooth;

  const std::span<const unsigned char> mask(grid.compared.data() + first, n);
  std::vector<unsigned char> excluded(n);
  for (std::size_t i = 0; i < n; ++i) excluded[i] = !mask[i];
  // How far the baseline may stay from the data, point by point: the deviation of the first
  // differences holds the noise (which grows with the counts under a strong background) and
  // the background's own change from point to point, so where the background is steep and
  // curved, and the baseline follows it less closely, its top is not taken for a band.
  std::vector<double> sigma = localRoughness(std::span<const double>(onGrid.y).subspan(static_cast<std::size_t>(first), n));
  const double gain = std::sqrt(smoothingNoiseGain(options.noiseSmoothness));
  for (double& v : sigma) v *= gain;
  std::vector<double> baseline =
      noiseWeightedBaseline(part, sigma, excluded, options.baselineSmoothness, options.baselineRounds);
  if (options.toleranceShare > 0) {
    // Again, tolerating toleranceShare of the strongest band the first left: so
    // the same spectrum less noisy or noisier gets nearly the same baseline, the wings of the
    // bands below that share taken for background either way.
    double top = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (!excluded[i]) top = std::max(top, part[i] - baseline[i]);
    for (double& v : sigma) v = std::max(v, options.toleranceShare * top);
    baseline = noiseWeightedBaseline(part, sigma, excluded, options.baselineSmoothness, options.baselineRounds);
  }
  out.deviation.assign(static_cast<std::size_t>(points), 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double v = part[i] - baseline[i];
    out.signal[static_cast<std::size_t>(first) + i] = v;
    out.deviation[static_cast<std::size_t>(first) + i] = deviation[i];
    if (!excluded[i] && v > out.peak) out.peak = v, out.noise = deviation[i], out.peakAt = first + static_cast<int>(i);
  }
  out.first = first;
  out.last = last;
  return out;
}

std::vector<double> responseMultiplier(std::span<const double> signal, std::span<const double> reference,
                                       std::span<const double> x, std::span<const unsigned char> use, int degree) {
  const std::size_t n = std::min({signal.size(), reference.size(), x.size(), use.size()});
  std::vector<double> multiplier(x.size(), 1.0);
  const int terms = std::clamp(degree, 0, 4) + 1;
  double low = std::numeric_limits<double>::infinity(), high = -low;
  std::size_t used = 0;
  for (std::size_t i = 0; i < n; ++i)
    if (use[i]) low = std::min(low, x[i]), high = std::max(high, x[i]), ++used;
  if (used < static_cast<std::size_t>(2 * terms) || !(high > low)) return multiplier;
  const double middle = 0.5 * (low + high), half = 0.5 * (high - low);
  auto powers = [&](double at, double* u) {
    u[0] = 1;
    for (int j = 1; j < terms; ++j) u[j] = u[j - 1] * (at - middle) / half;
  };
  // The normal equations of signal ~ reference * sum_j p_j u^j.
  double a[5][5] = {}, b[5] = {}, u[5];
  for (std::size_t i = 0; i < n; ++i) {
    if (!use[i]) continue;
    powers(x[i], u);
    const double m = reference[i];
    for (int j = 0; j < terms; ++j) {
      b[j] += signal[i] * m * u[j];
      for (int k = 0; k < terms; ++k) a[j][k] += m * m * u[j] * u[k];
    }
  }
  // Gaussian elimination with partial pivoting; an undetermined fit leaves the multiplier 1.
  for (int c = 0; c < terms; ++c) {
    int pivot = c;
    for (int r = c + 1; r < terms; ++r)
      if (std::abs(a[r][c]) > std::abs(a[pivot][c])) pivot = r;
    if (!(std::abs(a[pivot][c]) > 1e-12 * std::abs(a[0][0]))) return multiplier;
    std::swap(a[c], a[pivot]);
    std::swap(b[c], b[pivot]);
    for (int r = c + 1; r < terms; ++r) {
      const double f = a[r][c] / a[c][c];
      for (int k = c; k < terms; ++k) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  double p[5] = {};
  for (int c = terms - 1; c >= 0; --c) {
    double v = b[c];
    for (int k = c + 1; k < terms; ++k) v -= a[c][k] * p[k];
    p[c] = v / a[c][c];
  }
  double sum = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    powers(std::clamp(x[i], low, high), u);
    double v = 0;
    for (int j = 0; j < terms; ++j) v += p[j] * u[j];
    multiplier[i] = v;
    if (i < n && use[i]) sum += v;
  }
  const double mean = sum / static_cast<double>(used);
  if (!(mean > 0) || !std::isfinite(mean)) return std::vector<double>(x.size(), 1.0);
  for (double& v : multiplier) v = std::clamp(v / mean, kResponseBounds[0], kResponseBounds[1]);
  return multiplier;
}

}  // namespace identification
