#include "identification/library_space.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "identification/banded_whittaker.h"
#include "identification/parallel_for.h"

namespace identification {

namespace {

constexpr double kShiftStep = 0.5;  // cm^-1, refined between steps by a parabola
// Noise levels (1 / peak signal-to-noise ratio) the thresholds are calibrated at; the first adds
// no noise to the library's rows.
constexpr double kCalibrationLevels[] = {0, 0.02, 0.04, 0.07, 0.1, 0.14, 0.2, 0.3, 0.45};
// Held-out spectra wanted at each noisy level, and the noise drawn at most this often per row.
constexpr std::size_t kCalibrationSpectra = 240;
constexpr std::size_t kMaxCalibrationDraws = 4;

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const auto low = static_cast<std::size_t>(std::floor(at));
  const std::size_t high = std::min(low + 1, v.size() - 1);
  return v[low] + (at - static_cast<double>(low)) * (v[high] - v[low]);
}

// The kRejectionQuantile quantile of v, by the plotting position q (n + 1) of the sorted values
// (E. J. Gumbel's): of a few dozen values the largest stands at about the 98th percentile, so
// the 99.5th lies beyond it, extrapolated along the line through the largest two.
double rejectionQuantile(std::vector<double> v) {
  if (v.size() < 2) return v.empty() ? 0 : v.front();
  std::sort(v.begin(), v.end());
  const double at = kRejectionQuantile * static_cast<double>(v.size() + 1) - 1;
  const auto low = std::min(static_cast<std::size_t>(std::max(std::floor(at), 0.0)), v.size() - 2);
  return v[low] + (at - static_cast<double>(low)) * (v[low + 1] - v[low]);
}

// The kRejectionQuantile quantile of the Gumbel distribution with the mean and deviation of v:
// the law of the largest of many values, as the band excess is the largest over the points.
double gumbelQuantile(const std::vector<double>& v) {
  if (v.size() < 2) return v.empty() ? 0 : v.front();
  double sum = 0, squares = 0;
  for (double a : v) sum += a, squares += a * a;
  const double n = static_cast<double>(v.size()), mean = sum / n;
  const double deviation = std::sqrt(std::max(squares / n - mean * mean, 0.0) * n / (n - 1));
  const double scale = deviation * std::sqrt(6.0) / 3.141592653589793, location = mean - 0.5772156649 * scale;
  return location - scale * std::log(-std::log(kRejectionQuantile));
}

// Deterministic normal deviates: the standard library's distributions differ between
// implementations, the engine does not.
class Normal {
 public:
  explicit Normal(std::uint64_t seed) : engine_(seed) {}
  double operator()() {
    const double u1 = (static_cast<double>(engine_() >> 11) + 1) * (1.0 / 9007199254740993.0);
    const double u2 = static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0);
    return std::sqrt(-2 * std::log(u1)) * std::cos(6.283185307179586 * u2);
  }

 private:
  std::mt19937_64 engine_;
};

double dot(const std::vector<double>& a, const std::vector<double>& b) {
  double s = 0;
  for (std::size_t i = 0; i < a.size(); ++i) s += a[i] * b[i];
  return s;
}

}  // namespace

double extremeQuantile(const std::vector<double>& sample) {
  // A sample too small for the quantile to lie within it (fewer than 1 / (1 - q) - 1 values)
  // has no empirical quantile; the Gumbel law fitted to it uses every value rather than a
  // line through its largest two.
  if (static_cast<double>(sample.size() + 1) * (1 - kRejectionQuantile) < 1) return gumbelQuantile(sample);
  return std::max(rejectionQuantile(sample), gumbelQuantile(sample));
}

std::vector<double> withShotNoise(std::span<const double> y, const PreparedSpectrum& prepared, double level,
                                  std::uint64_t seed) {
  std::vector<double> noisy(y.begin(), y.end());
  const double target = level * prepared.peak, own = prepared.noise;
  if (!(target > own) || prepared.peakAt < 0 || static_cast<std::size_t>(prepared.peakAt) >= noisy.size()) return noisy;
  Normal normal(seed);
  const double gain = (target * target - own * own) / std::max(noisy[static_cast<std::size_t>(prepared.peakAt)], 1.0);
  for (double& v : noisy) v += std::sqrt(gain * std::max(v, 0.0)) * normal();
  return noisy;
}

std::vector<double> LibrarySpace::normalised(std::vector<double> signal) const {
  double sum = 0;
  for (int i = 0; i < grid_.points(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (i < first_ || i > last_ || !grid_.compared[k]) signal[k] = 0;
    sum += signal[k] * signal[k];
  }
  if (!(sum > 0) || !std::isfinite(sum)) return {};
  const double scale = 1 / std::sqrt(sum);
  for (double& v : signal) v *= scale;
  return signal;
}

std::vector<double> LibrarySpace::vectorOf(std::span<const float> intensities) const {
  const std::vector<double> y(intensities.begin(), intensities.end());
  const PreparedSpectrum prepared = prepareSpectrum(grid_.x, y, grid_, options_, first_, last_);
  if (!prepared.covered()) return {};
  return normalised(prepared.signal);
}

double LibrarySpace::alignment(std::span<const double> signal, std::vector<double>* best, double* norm) const {
  const std::vector<double>& x = grid_.x;
  // The signal read `shift` cm^-1 further along the axis: a band the spectrum shows at
  // c + shift comes to c. Past either end of the range the last value is held: reading 0 there
  // would cut a step into whatever wing reaches the end (the C-H bands' at the top of the axis),
  // a residual of its own at every shift towards that end. The slide band's points are read as
  // prepared (the signal keeps them; normalised() masks them after the move), so the points
  // beside the mask keep their own wings too.
  auto moved = [&](double shift) {
    std::vector<double> out(signal.size(), 0.0);
    const double low = x[static_cast<std::size_t>(first_)], high = x[static_cast<std::size_t>(last_)];
    std::size_t k = static_cast<std::size_t>(first_) + 1;
    for (int i = first_; i <= last_; ++i) {
      const double at = std::clamp(x[static_cast<std::size_t>(i)] + shift, low, high);
      while (k < static_cast<std::size_t>(last_) && x[k] < at) ++k;
      const double share = (at - x[k - 1]) / (x[k] - x[k - 1]);
      out[static_cast<std::size_t>(i)] = signal[k - 1] + share * (signal[k] - signal[k - 1]);
    }
    return out;
  };
  auto match = [&](const std::vector<double>& v) {
    double m = -1;
    if (v.empty()) return m;
    for (const auto& mean : classMeans_)
      if (!mean.empty()) m = std::max(m, dot(v, mean));
    return m;
  };
  const int steps = static_cast<int>(std::lround(kMaxShift / kShiftStep));
  std::vector<double> scores(static_cast<std::size_t>(2 * steps + 1));
  int top = steps;
  for (int s = -steps; s <= steps; ++s) {
    scores[static_cast<std::size_t>(s + steps)] = match(normalised(moved(s * kShiftStep)));
    if (scores[static_cast<std::size_t>(s + steps)] > scores[static_cast<std::size_t>(top)]) top = s + steps;
  }
  double shift = (top - steps) * kShiftStep;
  if (top > 0 && top < 2 * steps) {
    const double a = scores[static_cast<std::size_t>(top - 1)], b = scores[static_cast<std::size_t>(top)],
                 c = scores[static_cast<std::size_t>(top + 1)];
    const double curvature = a - 2 * b + c;
    if (curvature < 0) shift += kShiftStep * 0.5 * (a - c) / curvature;
  }
  std::vector<double> signalAt = moved(shift);
  *norm = 0;
  for (int i = first_; i <= last_; ++i)
    if (grid_.compared[static_cast<std::size_t>(i)]) *norm += signalAt[static_cast<std::size_t>(i)] * signalAt[static_cast<std::size_t>(i)];
  *norm = std::sqrt(*norm);
  *best = normalised(std::move(signalAt));
  return shift;
}

Placement LibrarySpace::place(std::span<const double> x, std::span<const double> y) const {
  return place(prepareSpectrum(x, y, grid_, options_, first_, last_));
}

Placement LibrarySpace::place(const PreparedSpectrum& prepared) const { return placeFiltered(prepared, nullptr); }

Placement LibrarySpace::placeFiltered(const PreparedSpectrum& prepared, Filtered* filtered) const {
  Placement p;
  p.noiseLevel = prepared.noiseLevel();
  p.spikes = prepared.spikes;
  p.threshold = thresholdAt(p.noiseLevel);
  p.bandThreshold = bandThresholdAt(p.noiseLevel);
  p.classThreshold = classThresholdAt(p.noiseLevel);
  // Noisier than any level calibrated, a spectrum shows too little of its bands to be told
  // from the library's or from none.
  if (!built() || !prepared.covered() || !(prepared.peak > 0) ||
      !(levels_.empty() || p.noiseLevel <= maxNoiseLevel()))
    return p;
  p.shift = alignment(prepared.signal, &p.vector, &p.signalNorm);
  if (p.vector.empty()) return p;
  const std::vector<double> response = responseOf(p.vector);
  if (!response.empty()) {
    double sum = 0;
    for (std::size_t i = 0; i < p.vector.size(); ++i) p.vector[i] /= response[i], sum += p.vector[i] * p.vector[i];
    const double norm = std::sqrt(sum);
    for (double& v : p.vector) v /= norm;
    p.signalNorm *= norm;
  }
  // Noise whose neighbours correlate by rho has (1 + 2 rho) times its variance at the low
  // frequencies the components and the matched filter pass; the smoothing passes at most all of it.
  const double lowFrequency = 1 + 2 * prepared.noiseCorrelation;
  std::vector<double> variance(p.vector.size(), 0.0);
  const double scale = lowFrequency / (p.signalNorm * p.signalNorm);
  for (std::size_t i = 0; i < variance.size(); ++i)
    if (p.vector[i] != 0 && i < prepared.deviation.size()) {
      const double corrected = prepared.deviation[i] / (response.empty() ? 1.0 : response[i]);
      variance[i] = corrected * corrected * scale;
    }
  p.placed = true;
  measure(&p, variance, std::min(noiseGain_, 1 / lowFrequency), filtered);
  // A vector made mostly of the spectrum's own noise (its share of the unit length) holds too
  // little of any band to be named, however near the library that noise happens to fall.
  if (p.noiseShare > kMaxNoiseShare) p.placed = false;
  return p;
}

std::vector<double> LibrarySpace::responseOf(const std::vector<double>& vector) const {
  if (options_.responseDegree < 1) return {};
  const std::vector<double>* nearest = nullptr;
  double best = -std::numeric_limits<double>::infinity();
  for (const auto& mean : classMeans_)
    if (!mean.empty() && dot(vector, mean) > best) best = dot(vector, mean), nearest = &mean;
  if (!nearest) return {};
  std::vector<unsigned char> use(vector.size(), 0);
  for (int i = first_; i <= last_; ++i) use[static_cast<std::size_t>(i)] = grid_.compared[static_cast<std::size_t>(i)];
  return responseMultiplier(vector, *nearest, grid_.x, use, options_.responseDegree);
}

std::vector<double> LibrarySpace::kernel(double surround) const {
  const double spacing = last_ > first_ ? (grid_.x[static_cast<std::size_t>(last_)] - grid_.x[static_cast<std::size_t>(first_)]) /
                                              (last_ - first_)
                                        : 1;
  const double sigma = std::max(kBandWidth / 2.3548 / std::max(spacing, 1e-9), 0.5), outer = surround * sigma;
  const int reach = static_cast<int>(std::ceil(3 * std::max(sigma, outer)));
  std::vector<double> k(static_cast<std::size_t>(2 * reach + 1));
  for (int j = -reach; j <= reach; ++j) k[static_cast<std::size_t>(j + reach)] = std::exp(-0.5 * j * j / (sigma * sigma));
  if (!(surround > 1)) return k;
  // Less the surround of the same sum: nothing of a constant or a slope passes.
  double inner = 0, wide = 0;
  std::vector<double> g(k.size());
  for (int j = -reach; j <= reach; ++j) {
    g[static_cast<std::size_t>(j + reach)] = std::exp(-0.5 * j * j / (outer * outer));
    inner += k[static_cast<std::size_t>(j + reach)], wide += g[static_cast<std::size_t>(j + reach)];
  }
  for (std::size_t i = 0; i < k.size(); ++i) k[i] -= g[i] * inner / wide;
  return k;
}

std::vector<double> LibrarySpace::classResidual(const std::vector<double>& x, int c) const {
  const std::vector<double>& mean = classMeans_[static_cast<std::size_t>(c)];
  const std::vector<double>& at = grid_.x;
  // The profile and what an instrument does to it: moved along the axis (its first derivative),
  // its bands wider or narrower (a Gaussian slit adds sigma^2 / 2 times the second derivative)
  // and a spectral response tilted along the axis (the profile times a ramp). Derivatives by
  // abscissa, none where a neighbour is not compared.
  std::vector<std::vector<double>> basis(4, std::vector<double>(x.size(), 0.0));
  const double middle = (at[static_cast<std::size_t>(first_)] + at[static_cast<std::size_t>(last_)]) / 2;
  const double half = std::max((at[static_cast<std::size_t>(last_)] - at[static_cast<std::size_t>(first_)]) / 2, 1e-9);
  for (int i = first_; i <= last_; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (!grid_.compared[k]) continue;
    basis[0][k] = mean[k];
    basis[3][k] = mean[k] * (at[k] - middle) / half;
    if (i == first_ || i == last_ || !grid_.compared[k - 1] || !grid_.compared[k + 1]) continue;
    const double before = at[k] - at[k - 1], after = at[k + 1] - at[k];
    basis[1][k] = (mean[k + 1] - mean[k - 1]) / (before + after);
    basis[2][k] = 2 * ((mean[k + 1] - mean[k]) / after - (mean[k] - mean[k - 1]) / before) / (before + after);
  }
  // Gram-Schmidt, then x less its projection on what the directions span.
  std::vector<double> residual(x.size(), 0.0);
  for (int i = first_; i <= last_; ++i)
    if (grid_.compared[static_cast<std::size_t>(i)]) residual[static_cast<std::size_t>(i)] = x[static_cast<std::size_t>(i)];
  for (std::size_t b = 0; b < basis.size(); ++b) {
    for (std::size_t e = 0; e < b; ++e) {
      const double overlap = dot(basis[b], basis[e]);
      for (std::size_t k = 0; k < x.size(); ++k) basis[b][k] -= overlap * basis[e][k];
    }
    const double norm = std::sqrt(dot(basis[b], basis[b]));
    if (!(norm > 1e-12)) {
      std::fill(basis[b].begin(), basis[b].end(), 0.0);
      continue;
    }
    for (double& v : basis[b]) v /= norm;
    const double along = dot(residual, basis[b]);
    for (std::size_t k = 0; k < x.size(); ++k) residual[k] -= along * basis[b][k];
  }
  return residual;
}

std::vector<double> LibrarySpace::filteredNoise(const std::vector<double>& kern, const std::vector<double>& variance) const {
  const int reach = static_cast<int>(kern.size() / 2);
  std::vector<double> spread(variance.size(), 0.0);
  for (int i = first_; i <= last_; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (!grid_.compared[at]) continue;
    double sum = 0;
    for (int j = std::max(i - reach, first_); j <= std::min(i + reach, last_); ++j) {
      const auto from = static_cast<std::size_t>(j);
      if (!grid_.compared[from]) continue;
      const double w = kern[static_cast<std::size_t>(j - i + reach)];
      sum += w * w * variance[from];
    }
    spread[at] = sum;
  }
  return spread;
}

double LibrarySpace::largestExcess(const std::vector<double>& kern, const std::vector<double>& residual,
                                   const std::vector<double>& noise, const std::vector<double>& misfit,
                                   std::vector<double>* filtered) const {
  const int reach = static_cast<int>(kern.size() / 2);
  if (filtered) filtered->assign(residual.size(), 0.0);
  double largest = 0;
  for (int i = first_; i <= last_; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (!grid_.compared[at]) continue;
    double value = 0;
    for (int j = std::max(i - reach, first_); j <= std::min(i + reach, last_); ++j) {
      const auto from = static_cast<std::size_t>(j);
      if (!grid_.compared[from]) continue;
      value += kern[static_cast<std::size_t>(j - i + reach)] * residual[from];
    }
    if (filtered) (*filtered)[at] = value * value - noise[at];
    const double expected = noise[at] + (misfit.empty() ? 0.0 : misfit[at]);
    if (expected > 0) largest = std::max(largest, std::abs(value) / std::sqrt(expected));
  }
  return largest;
}

void LibrarySpace::measure(Placement* p, const std::vector<double>& variance, double gain, Filtered* filtered) const {
  p->scores = components_.project(std::span<const double>(p->vector));
  const std::size_t k = p->scores.size(), dims = p->vector.size();
  const std::vector<double>& mean = components_.mean();
  // The residual outside the components, point by point.
  std::vector<double> residual(dims, 0.0);
  for (int i = first_; i <= last_; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (grid_.compared[at]) residual[at] = p->vector[at] - mean[at];
  }
  for (std::size_t j = 0; j < k; ++j) {
    const std::span<const double> axis = components_.axis(j);
    for (int i = first_; i <= last_; ++i) {
      const auto at = static_cast<std::size_t>(i);
      if (grid_.compared[at]) residual[at] -= p->scores[j] * axis[at];
    }
  }
  p->residual = 0;
  for (double r : residual) p->residual += r * r;

  // The noise, of variance v_i at point i before the smoothing, leaves g sum v_i after it (g the
  // smoothing's gain) and v' = V' diag(v) V along the components, whose shapes the smoothing
  // passes; the rest lies outside them.
  Eigen::MatrixXd noise = Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(k), static_cast<Eigen::Index>(k));
  double total = 0;
  for (int i = first_; i <= last_; ++i) total += variance[static_cast<std::size_t>(i)];
  for (std::size_t a = 0; a < k; ++a)
    for (std::size_t b = 0; b <= a; ++b) {
      const std::span<const double> va = components_.axis(a), vb = components_.axis(b);
      double sum = 0;
      for (int i = first_; i <= last_; ++i) {
        const auto at = static_cast<std::size_t>(i);
        sum += va[at] * vb[at] * variance[at];
      }
      noise(static_cast<Eigen::Index>(a), static_cast<Eigen::Index>(b)) = noise(static_cast<Eigen::Index>(b), static_cast<Eigen::Index>(a)) = sum;
    }
  p->noiseShare = gain * total;
  p->noiseResidual = std::max(gain * total - noise.trace(), 0.0);

  // D^2 to each class under S + N.
  Eigen::MatrixXd spread = noise;
  for (std::size_t a = 0; a < k; ++a)
    for (std::size_t b = 0; b < k; ++b) spread(static_cast<Eigen::Index>(a), static_cast<Eigen::Index>(b)) += within_[a * k + b];
  const Eigen::LLT<Eigen::MatrixXd> factor(spread);
  p->within.assign(scoreMeans_.size(), std::numeric_limits<double>::infinity());
  double nearest = std::numeric_limits<double>::infinity();
  for (std::size_t c = 0; c < scoreMeans_.size(); ++c) {
    if (scoreMeans_[c].empty()) continue;
    Eigen::VectorXd d(static_cast<Eigen::Index>(k));
    for (std::size_t i = 0; i < k; ++i) d[static_cast<Eigen::Index>(i)] = p->scores[i] - scoreMeans_[c][i];
    p->within[c] = d.dot(factor.solve(d));
    nearest = std::min(nearest, p->within[c]);
  }
  p->distance = p->residual / (q0_ + p->noiseResidual) + nearest / h0_;

  // The matched filter: the residual smoothed over a band's width, against the deviation the
  // noise (and the library's own misfit) gives the smoothed value at each point.
  const std::vector<double> kern = kernel();
  p->bandExcess = largestExcess(kern, residual, filteredNoise(kern, variance), misfit_, filtered ? &filtered->filtered : nullptr);

  // The same against the mean profiles of the nearest classes, each with its members' spread;
  // by a band-pass filter, which the broad remains of a strong background's baseline (which no
  // row of the calibration shows) do not pass, while a band of a cell's width does.
  const std::vector<double> bandPass = kernel(kClassSurround), bandPassNoise = filteredNoise(bandPass, variance);
  std::vector<std::size_t> order;
  for (std::size_t c = 0; c < classMeans_.size(); ++c)
    if (!classMeans_[c].empty()) order.push_back(c);
  const std::size_t checked = std::min(order.size(), kClassesChecked);
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(checked), order.end(),
                    [&](std::size_t a, std::size_t b) { return p->within[a] < p->within[b]; });
  static const std::vector<double> kNone;
  auto spreadOf = [&](std::size_t c) -> const std::vector<double>& {
    return c < classMisfit_.size() ? classMisfit_[c] : kNone;
  };
  p->classExcess = std::numeric_limits<double>::infinity();
  for (std::size_t n = 0; n < checked; ++n) {
    const std::size_t c = order[n];
    p->classExcess = std::min(p->classExcess, largestExcess(bandPass, classResidual(p->vector, static_cast<int>(c)),
                                                            bandPassNoise, spreadOf(c), nullptr));
  }
  if (checked == 0) p->classExcess = 0;
  if (filtered && filtered->ownClass >= 0 && static_cast<std::size_t>(filtered->ownClass) < classMeans_.size() &&
      !classMeans_[static_cast<std::size_t>(filtered->ownClass)].empty())
    largestExcess(bandPass, classResidual(p->vector, filtered->ownClass), bandPassNoise, {}, &filtered->classFiltered);
}

bool LibrarySpace::fit(const std::vector<std::vector<double>>& vectors, const std::vector<int>& labels, int classes,
                       std::size_t wanted) {
  const std::size_t dims = static_cast<std::size_t>(grid_.points());
  std::vector<std::size_t> usable;
  for (std::size_t r = 0; r < vectors.size(); ++r)
    if (!vectors[r].empty()) usable.push_back(r);
  if (usable.empty()) return false;
  const std::size_t fitRows = std::min(usable.size(), kComponentRows);
  std::vector<float> sample;
  sample.reserve(fitRows * dims);
  for (std::size_t k = 0; k < fitRows; ++k) {
    const std::vector<double>& v = vectors[usable[k * usable.size() / fitRows]];
    sample.insert(sample.end(), v.begin(), v.end());
  }
  if (!components_.fit(sample, fitRows, dims, wanted)) return false;
  const std::size_t k = components_.components();

  classMeans_.assign(static_cast<std::size_t>(classes), {});
  scoreMeans_.assign(static_cast<std::size_t>(classes), {});
  std::vector<std::vector<double>> scores(vectors.size());
  std::vector<int> members(static_cast<std::size_t>(classes), 0);
  for (std::size_t r : usable) {
    const auto c = static_cast<std::size_t>(labels[r]);
    scores[r] = components_.project(std::span<const double>(vectors[r]));
    if (members[c]++ == 0) classMeans_[c].assign(dims, 0.0), scoreMeans_[c].assign(k, 0.0);
    for (std::size_t i = 0; i < dims; ++i) classMeans_[c][i] += vectors[r][i];
    for (std::size_t i = 0; i < k; ++i) scoreMeans_[c][i] += scores[r][i];
  }
  for (std::size_t c = 0; c < classMeans_.size(); ++c) {
    if (members[c] == 0) continue;
    for (double& v : scoreMeans_[c]) v /= members[c];
    double norm = std::sqrt(dot(classMeans_[c], classMeans_[c]));
    for (double& v : classMeans_[c]) v /= norm > 0 ? norm : 1;
  }
  Eigen::MatrixXd within = Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(k), static_cast<Eigen::Index>(k));
  int degrees = 0;
  for (std::size_t r : usable) {
    const auto c = static_cast<std::size_t>(labels[r]);
    if (members[c] < 2) continue;
    Eigen::VectorXd d(static_cast<Eigen::Index>(k));
    for (std::size_t i = 0; i < k; ++i) d[static_cast<Eigen::Index>(i)] = scores[r][i] - scoreMeans_[c][i];
    within += d * d.transpose();
    ++degrees;
  }
  for (std::size_t c = 0; c < members.size(); ++c) degrees -= members[c] >= 2;
  within /= std::max(degrees, 1);
  // A little of the average variance on the diagonal keeps S invertible when the classes vary in
  // fewer directions than there are components, and bounds the weight of a direction in which
  // the library happens not to vary.
  const double ridge = std::max(within.trace() / static_cast<double>(k), 1e-12) * 0.05;
  within += ridge * Eigen::MatrixXd::Identity(static_cast<Eigen::Index>(k), static_cast<Eigen::Index>(k));
  within_.resize(k * k);
  for (std::size_t a = 0; a < k; ++a)
    for (std::size_t b = 0; b < k; ++b) within_[a * k + b] = within(static_cast<Eigen::Index>(a), static_cast<Eigen::Index>(b));
  noiseGain_ = smoothingNoiseGain(options_.noiseSmoothness);
  return true;
}

bool LibrarySpace::build(const ComparisonGrid& grid, const SpaceRows& rows, int first, int last,
                         const PreparationOptions& options, bool calibrate) {
  *this = {};
  grid_ = grid;
  options_ = options;
  first_ = std::max(first, 0);
  last_ = std::min(last, grid.points() - 1);
  const std::size_t count = rows.intensities.size();
  std::vector<std::vector<double>> vectors(count);
  parallelFor(count, [&](std::size_t r) { vectors[r] = vectorOf(rows.intensities[r]); });
  std::size_t usable = 0;
  for (const auto& v : vectors) usable += !v.empty();
  if (!fit(vectors, rows.labels, rows.classes, std::min(kSpaceComponents, std::max<std::size_t>(usable / 5, 2))))
    return *this = {}, false;
  q0_ = h0_ = 1;
  if (!calibrate) return true;

  constexpr std::size_t kLevels = std::size(kCalibrationLevels);
  std::vector<int> fold(count);
  std::vector<int> seen(static_cast<std::size_t>(rows.classes), 0), members(static_cast<std::size_t>(rows.classes), 0);
  for (std::size_t r = 0; r < count; ++r) fold[r] = seen[static_cast<std::size_t>(rows.labels[r])]++ % kFolds;
  for (std::size_t r = 0; r < count; ++r) members[static_cast<std::size_t>(rows.labels[r])] += !vectors[r].empty();
  auto heldOut = [&](std::size_t r, int f) {
    return fold[r] == f && !vectors[r].empty() && members[static_cast<std::size_t>(rows.labels[r])] >= 2;
  };

  // The space of each fold's others, with as many components as the whole library's.
  std::vector<LibrarySpace> others(kFolds);
  std::vector<char> fitted(kFolds, 0);
  for (int f = 0; f < kFolds; ++f) {
    LibrarySpace& o = others[static_cast<std::size_t>(f)];
    o.grid_ = grid_;
    o.options_ = options_;
    o.first_ = first_;
    o.last_ = last_;
    std::vector<std::vector<double>> kept(count);
    bool any = false;
    for (std::size_t r = 0; r < count; ++r)
      if (fold[r] != f) kept[r] = vectors[r];
      else any = true;
    fitted[static_cast<std::size_t>(f)] = any && o.fit(kept, rows.labels, rows.classes, components_.components());
  }
  auto spaceFor = [&](std::size_t r) -> const LibrarySpace* {
    const int f = fold[r];
    return heldOut(r, f) && fitted[static_cast<std::size_t>(f)] ? &others[static_cast<std::size_t>(f)] : nullptr;
  };
  // The held-out rows as they are: the library's own misfit, point by point (the mean square of
  // the matched filter's output beyond what their own noise gives it), the spread of each class's
  // members about their mean the same way, and the medians that scale Q and D^2.
  std::vector<Filtered> filtered(count);
  struct Held {
    double residual = 0, noise = 0, within = 0, excess = 0, classExcess = 0, level = 0;
    bool placed = false;
  };
  // Each noisy level draws its noise `draws` times per held-out row, so that even a small
  // library's quantiles rest on some kCalibrationSpectra values each rather than on a
  // few dozen (of which the 99.5th percentile lies beyond the largest).
  std::size_t heldRows = 0;
  for (std::size_t r = 0; r < count; ++r) heldRows += spaceFor(r) != nullptr;
  const std::size_t draws = std::clamp<std::size_t>((kCalibrationSpectra + heldRows - 1) / std::max<std::size_t>(heldRows, 1), 1,
                                                    kMaxCalibrationDraws);
  std::vector<Held> held(count * kLevels * draws);
  auto heldAt = [&](std::size_t r, std::size_t l, std::size_t d) -> Held& { return held[(r * kLevels + l) * draws + d]; };
  auto placeHeld = [&](std::size_t r, const std::vector<double>& y, std::size_t l, std::size_t d, Filtered* out) {
    const LibrarySpace* o = spaceFor(r);
    const Placement p = o->placeFiltered(prepareSpectrum(grid_.x, y, grid_, options_, first_, last_), out);
    if (!p.placed) return;
    Held& h = heldAt(r, l, d);
    h = {p.residual, p.noiseResidual, *std::min_element(p.within.begin(), p.within.end()), p.bandExcess, p.classExcess,
         p.noiseLevel, true};
  };
  parallelFor(count, [&](std::size_t r) {
    if (!spaceFor(r)) return;
    const std::vector<double> clean(rows.intensities[r].begin(), rows.intensities[r].end());
    filtered[r].ownClass = rows.labels[r];
    placeHeld(r, clean, 0, 0, &filtered[r]);
  });
  // The misfit is the mean over held-out rows, spread over a few band widths: of a few dozen
  // rows, the points where they happen to stray would otherwise excuse exactly their own
  // residuals. For the thresholds each fold takes the misfit of the other folds' rows, so that
  // its rows' band excesses are measured as a new spectrum's are.
  // A class's spread is its own rows' alone (of two or three rows in a small class, a rough
  // one: the pooled threshold of the class excess takes those rows' excesses in too).
  const std::size_t reach = kernel().size();
  auto meanOf = [&](int leftOut, int ofClass) {
    std::vector<double> sum(static_cast<std::size_t>(grid_.points()), 0.0);
    int rowsUsed = 0;
    for (std::size_t r = 0; r < count; ++r) {
      if (!heldAt(r, 0, 0).placed || fold[r] == leftOut) continue;
      const std::vector<double>& f = ofClass < 0 ? filtered[r].filtered : filtered[r].classFiltered;
      if ((ofClass >= 0 && rows.labels[r] != ofClass) || f.size() != sum.size()) continue;
      ++rowsUsed;
      for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += f[i];
    }
    std::vector<double> running(sum.size() + 1, 0.0), out(sum.size(), 0.0);
    if (rowsUsed == 0) return out;
    for (std::size_t i = 0; i < sum.size(); ++i) running[i + 1] = running[i] + sum[i];
    for (std::size_t i = 0; i < sum.size(); ++i) {
      const std::size_t from = i > reach ? i - reach : 0, to = std::min(sum.size(), i + reach + 1);
      out[i] = std::max((running[to] - running[from]) / static_cast<double>(to - from) / rowsUsed, 0.0);
    }
    return out;
  };
  auto meanMisfit = [&](int leftOut) { return meanOf(leftOut, -1); };
  auto classMisfits = [&](int leftOut) {
    std::vector<std::vector<double>> spread(static_cast<std::size_t>(rows.classes));
    for (int c = 0; c < rows.classes; ++c) spread[static_cast<std::size_t>(c)] = meanOf(leftOut, c);
    return spread;
  };
  std::vector<double> q, w;
  for (std::size_t r = 0; r < count; ++r) {
    const Held& h = heldAt(r, 0, 0);
    if (h.placed) q.push_back(std::max(h.residual - h.noise, 0.0)), w.push_back(h.within);
  }
  if (q.empty()) return true;  // too few rows to hold any out: every spectrum is "no match"
  misfit_ = meanMisfit(-1);
  classMisfit_ = classMisfits(-1);
  q0_ = std::max(quantile(q, 0.5), 1e-9);
  h0_ = std::max(quantile(w, 0.5), 1e-12);
  for (int f = 0; f < kFolds; ++f) {
    LibrarySpace& o = others[static_cast<std::size_t>(f)];
    o.q0_ = q0_, o.h0_ = h0_, o.misfit_ = meanMisfit(f), o.classMisfit_ = classMisfits(f);
  }

  // Every level, the library's scales and misfit known.
  parallelFor(count, [&](std::size_t r) {
    if (!spaceFor(r)) return;
    const std::vector<double> clean(rows.intensities[r].begin(), rows.intensities[r].end());
    const PreparedSpectrum base = prepareSpectrum(grid_.x, clean, grid_, options_, first_, last_);
    for (std::size_t l = 0; l < kLevels; ++l) {
      // A level that adds no noise to the row is placed once.
      const bool adds = kCalibrationLevels[l] * base.peak > base.noise;
      for (std::size_t d = 0; d < (adds ? draws : 1); ++d)
        placeHeld(r, withShotNoise(clean, base, kCalibrationLevels[l], ((r * kLevels + l) * draws + d + 1) * 0x9E3779B97F4A7C15ull),
                  l, d, nullptr);
    }
  });
  for (std::size_t l = 0; l < kLevels; ++l) {
    std::vector<double> d, excess, classExcess, level;
    for (std::size_t r = 0; r < count; ++r)
      for (std::size_t n = 0; n < draws; ++n) {
        const Held& h = heldAt(r, l, n);
        if (!h.placed) continue;
        d.push_back(h.residual / (q0_ + h.noise) + h.within / h0_), excess.push_back(h.excess), level.push_back(h.level);
        classExcess.push_back(h.classExcess);
      }
    if (d.empty()) continue;
    const double at = quantile(level, 0.5);
    if (!levels_.empty() && at <= levels_.back()) continue;
    levels_.push_back(at);
    thresholds_.push_back(std::max(rejectionQuantile(d), thresholds_.empty() ? 0.0 : thresholds_.back()));
    bandThresholds_.push_back(extremeQuantile(excess));
    classThresholds_.push_back(extremeQuantile(classExcess));
  }
  // The class excess is in deviations of the noise, so a spectrum measured with less noise can
  // only show its class's spread larger in them: its threshold is no lower than a noisier
  // level's (which rests on the noise drawn several times, where the rows as they are give a
  // library of few rows only a few values).
  for (std::size_t l = classThresholds_.size(); l-- > 1;)
    classThresholds_[l - 1] = std::max(classThresholds_[l - 1], classThresholds_[l]);
  return true;
}

double LibrarySpace::maxNoiseLevel() const { return levels_.empty() ? 0 : levels_.back(); }

namespace {

double interpolated(const std::vector<double>& levels, const std::vector<double>& values, double level) {
  if (values.empty() || values.size() != levels.size()) return 0;
  if (!(level > levels.front())) return values.front();
  for (std::size_t l = 1; l < levels.size(); ++l)
    if (level <= levels[l]) {
      const double share = (level - levels[l - 1]) / (levels[l] - levels[l - 1]);
      return values[l - 1] + share * (values[l] - values[l - 1]);
    }
  return values.back();
}

}  // namespace

double LibrarySpace::thresholdAt(double level) const { return interpolated(levels_, thresholds_, level); }
double LibrarySpace::bandThresholdAt(double level) const { return interpolated(levels_, bandThresholds_, level); }
double LibrarySpace::classThresholdAt(double level) const { return interpolated(levels_, classThresholds_, level); }

void LibrarySpace::write(ByteWriter& out) const {
  out.word(static_cast<std::uint64_t>(first_));
  out.word(static_cast<std::uint64_t>(last_));
  components_.write(out);
  out.word(classMeans_.size());
  for (std::size_t c = 0; c < classMeans_.size(); ++c) {
    out.numbers(classMeans_[c].empty() ? std::vector<double>(grid_.x.size(), 0.0) : classMeans_[c]);
    out.word(scoreMeans_[c].empty() ? 0 : 1);
    out.numbers(scoreMeans_[c].empty() ? std::vector<double>(components_.components(), 0.0) : scoreMeans_[c]);
  }
  out.numbers(within_);
  out.number(noiseGain_);
  out.number(q0_);
  out.number(h0_);
  out.word(misfit_.empty() ? 0 : 1);
  out.numbers(misfit_);
  out.word(classMisfit_.empty() ? 0 : 1);
  for (const std::vector<double>& spread : classMisfit_) out.numbers(spread);
  out.word(levels_.size());
  out.numbers(levels_);
  out.numbers(thresholds_);
  out.numbers(bandThresholds_);
  out.numbers(classThresholds_);
}

std::uint64_t LibrarySpace::maxWrittenBytes(std::uint64_t points, std::uint64_t classes, std::uint64_t components) {
  constexpr std::uint64_t kWord = sizeof(std::uint64_t), kNumber = sizeof(double);
  const std::uint64_t perClass = saturatingSum({saturatingProduct(points, kNumber), kWord, saturatingProduct(components, kNumber)});
  return saturatingSum({2 * kWord,                                                   // first, last
                        2 * kWord, saturatingProduct(saturatingProduct(components + 1, points), kNumber),  // components
                        kWord, saturatingProduct(classes, perClass),                 // class means
                        saturatingProduct(saturatingProduct(components, components), kNumber),  // within
                        3 * kNumber,                                                // gain, q0, h0
                        kWord, saturatingProduct(points, kNumber),                  // misfit
                        kWord, saturatingProduct(saturatingProduct(classes, points), kNumber),  // class spreads
                        kWord, 4 * kNumber * std::size(kCalibrationLevels)});      // levels, thresholds
}

bool LibrarySpace::read(ByteReader& in, const ComparisonGrid& grid) {
  *this = {};
  grid_ = grid;
  const std::size_t points = grid.x.size();
  std::uint64_t first = 0, last = 0, has = 0;
  std::size_t classes = 0, levels = 0;
  auto fail = [this] { return *this = {}, false; };
  if (points == 0 || !in.word(&first, points - 1) || !in.word(&last, points - 1) || first > last) return fail();
  first_ = static_cast<int>(first);
  last_ = static_cast<int>(last);
  if (!components_.read(in, points, kSpaceComponents)) return fail();
  const std::size_t k = components_.components();
  if (!in.count(&classes, ByteReader::kAny, points * sizeof(double))) return fail();
  classMeans_.resize(classes);
  scoreMeans_.resize(classes);
  for (std::size_t c = 0; c < classes; ++c) {
    if (!in.numbers(points, &classMeans_[c]) || !in.word(&has, 1) || !in.numbers(k, &scoreMeans_[c])) return fail();
    if (!has) classMeans_[c].clear(), scoreMeans_[c].clear();
  }
  if (!in.numbers(k * k, &within_) || !in.number(&noiseGain_) || !in.number(&q0_) || !in.number(&h0_) ||
      !in.word(&has, 1) || !in.numbers(has ? points : 0, &misfit_) || !in.word(&has, 1))
    return fail();
  classMisfit_.assign(has ? classes : 0, {});
  for (std::vector<double>& spread : classMisfit_)
    if (!in.numbers(points, &spread)) return fail();
  if (!in.count(&levels, std::size(kCalibrationLevels), 4 * sizeof(double)) || !in.numbers(levels, &levels_) ||
      !in.numbers(levels, &thresholds_) || !in.numbers(levels, &bandThresholds_) ||
      !in.numbers(levels, &classThresholds_) || !(q0_ > 0) || !(h0_ > 0))
    return fail();
  return true;
}

}  // namespace identification
