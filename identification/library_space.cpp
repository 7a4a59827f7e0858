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
constexpr double kCalibrationLevels[] = {0, 0.02, 0.04, 0.07, 0.1, 0.14, 0.2, 0.3};

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const auto low = static_cast<std::size_t>(std::floor(at));
  const std::size_t high = std::min(low + 1, v.size() - 1);
  return v[low] + (at - static_cast<double>(low)) * (v[high] - v[low]);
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
  // c + shift comes to c.
  auto moved = [&](double shift) {
    std::vector<double> out(signal.size(), 0.0);
    std::size_t k = static_cast<std::size_t>(first_) + 1;
    for (int i = first_; i <= last_; ++i) {
      const double at = x[static_cast<std::size_t>(i)] + shift;
      if (at < x[static_cast<std::size_t>(first_)] || at > x[static_cast<std::size_t>(last_)]) continue;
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

Placement LibrarySpace::place(const PreparedSpectrum& prepared) const {
  Placement p;
  p.noiseLevel = prepared.noiseLevel();
  p.spikes = prepared.spikes;
  p.threshold = thresholdAt(p.noiseLevel);
  // Noisier than any level calibrated, a spectrum shows too little of its bands to be told
  // from the library's or from none.
  if (!built() || !prepared.covered() || !(prepared.peak > 0) ||
      !(levels_.empty() || p.noiseLevel <= maxNoiseLevel()))
    return p;
  p.shift = alignment(prepared.signal, &p.vector, &p.signalNorm);
  if (p.vector.empty()) return p;
  p.placed = true;
  p.noiseVariance = prepared.noise * prepared.noise / (p.signalNorm * p.signalNorm);
  // A vector made mostly of the spectrum's own noise (its share of the unit length) holds too
  // little of any band to be named, however near the library that noise happens to fall.
  if (p.noiseVariance * noiseGain_ * comparedPoints_ > kMaxNoiseShare) {
    p.placed = false;
    return p;
  }
  measure(&p);
  return p;
}

void LibrarySpace::measure(Placement* p) const {
  p->scores = components_.project(std::span<const double>(p->vector));
  // |x - m - V t|^2 = |x - m|^2 - |t|^2, the components being orthonormal.
  double fromMean = 0;
  const std::vector<double>& mean = components_.mean();
  for (std::size_t i = 0; i < p->vector.size(); ++i) fromMean += (p->vector[i] - mean[i]) * (p->vector[i] - mean[i]);
  const std::size_t k = p->scores.size();
  const double explained = dot(p->scores, p->scores);
  // The spectrum's own noise, white with variance v per point before the smoothing, leaves
  // about v (g m - k) outside the components (g the smoothing's noise gain, m the compared
  // points) and v along each component, whose shapes the smoothing passes. So the residual is
  // weighed against what the library's own misfit and that noise leave, and the noise is added
  // to the spread of the classes: an in-class spectrum lies about as far at any noise level.
  const double v = p->noiseVariance;
  p->residual = std::max(fromMean - explained, 0.0);
  const double expected = q0_ + v * std::max(noiseGain_ * comparedPoints_ - static_cast<double>(k), 0.0);

  p->within.assign(scoreMeans_.size(), std::numeric_limits<double>::infinity());
  double nearest = std::numeric_limits<double>::infinity();
  for (std::size_t c = 0; c < scoreMeans_.size(); ++c) {
    if (scoreMeans_[c].empty()) continue;
    double sum = 0;
    for (std::size_t j = 0; j < k; ++j) {
      double along = 0;
      for (std::size_t i = 0; i < k; ++i) along += withinAxes_[j * k + i] * (p->scores[i] - scoreMeans_[c][i]);
      sum += along * along / (withinSpread_[j] + v);
    }
    p->within[c] = sum;
    nearest = std::min(nearest, sum);
  }
  p->distance = p->residual / expected + nearest / h0_;
}

bool LibrarySpace::fit(const std::vector<std::vector<double>>& vectors, const std::vector<int>& labels, int classes) {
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
  if (!components_.fit(sample, fitRows, dims, std::min(kSpaceComponents, std::max<std::size_t>(usable.size() / 5, 2)))) return false;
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
  const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> spread(within);
  withinAxes_.resize(k * k);
  withinSpread_.resize(k);
  for (std::size_t j = 0; j < k; ++j) {
    withinSpread_[j] = std::max(spread.eigenvalues()[static_cast<Eigen::Index>(j)], ridge);
    for (std::size_t i = 0; i < k; ++i)
      withinAxes_[j * k + i] = spread.eigenvectors()(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(j));
  }
  comparedPoints_ = 0;
  for (int i = first_; i <= last_; ++i) comparedPoints_ += grid_.compared[static_cast<std::size_t>(i)];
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
  if (!fit(vectors, rows.labels, rows.classes)) return *this = {}, false;
  q0_ = h0_ = 1;
  levels_.clear();
  thresholds_.clear();
  if (!calibrate) return true;

  constexpr std::size_t kLevels = std::size(kCalibrationLevels);
  std::vector<int> fold(count);
  std::vector<int> seen(static_cast<std::size_t>(rows.classes), 0), members(static_cast<std::size_t>(rows.classes), 0);
  for (std::size_t r = 0; r < count; ++r) fold[r] = seen[static_cast<std::size_t>(rows.labels[r])]++ % kFolds;
  for (std::size_t r = 0; r < count; ++r) members[static_cast<std::size_t>(rows.labels[r])] += !vectors[r].empty();

  // Per held-out row and level: Q, D^2 and the measured noise level.
  struct Held {
    double residual = 0, within = 0, level = 0, noise = 0;
    bool placed = false;
  };
  std::vector<Held> held(count * kLevels);
  for (int f = 0; f < kFolds; ++f) {
    LibrarySpace others;
    others.grid_ = grid_;
    others.options_ = options_;
    others.first_ = first_;
    others.last_ = last_;
    std::vector<std::vector<double>> kept(count);
    bool any = false;
    for (std::size_t r = 0; r < count; ++r)
      if (fold[r] != f) kept[r] = vectors[r];
      else any = true;
    if (!any || !others.fit(kept, rows.labels, rows.classes)) continue;
    parallelFor(count, [&](std::size_t r) {
      if (fold[r] != f || vectors[r].empty() || members[static_cast<std::size_t>(rows.labels[r])] < 2) return;
      const std::vector<double> clean(rows.intensities[r].begin(), rows.intensities[r].end());
      const PreparedSpectrum base = prepareSpectrum(grid_.x, clean, grid_, options_, first_, last_);
      Normal normal(0x9E3779B97F4A7C15ull * (r + 1));
      for (std::size_t l = 0; l < kLevels; ++l) {
        std::vector<double> noisy = clean;
        const double target = kCalibrationLevels[l], own = base.noiseLevel();
        const double added = target > own ? base.peak * std::sqrt(target * target - own * own) : 0;
        if (added > 0)
          for (double& v : noisy) v += added * normal();
        const Placement p = others.place(prepareSpectrum(grid_.x, noisy, grid_, options_, first_, last_));
        Held& h = held[r * kLevels + l];
        if (!p.placed) continue;
        h.placed = true;
        h.residual = p.residual;
        h.within = *std::min_element(p.within.begin(), p.within.end());
        h.level = p.noiseLevel;
        h.noise = p.noiseVariance * std::max(others.noiseGain_ * others.comparedPoints_ - double(others.components_.components()), 0.0);
      }
    });
  }
  std::vector<double> q, w;
  for (std::size_t r = 0; r < count; ++r)
    if (held[r * kLevels].placed)
      q.push_back(std::max(held[r * kLevels].residual - held[r * kLevels].noise, 0.0)), w.push_back(held[r * kLevels].within);
  if (q.empty()) return true;  // too few rows to hold any out: every spectrum is "no match"
  q0_ = std::max(quantile(q, 0.5), 1e-9);
  h0_ = std::max(quantile(w, 0.5), 1e-12);
  for (std::size_t l = 0; l < kLevels; ++l) {
    std::vector<double> d, level;
    for (std::size_t r = 0; r < count; ++r) {
      const Held& h = held[r * kLevels + l];
      if (h.placed) d.push_back(h.residual / (q0_ + h.noise) + h.within / h0_), level.push_back(h.level);
    }
    if (d.empty()) continue;
    const double at = quantile(level, 0.5);
    const double threshold = quantile(d, kRejectionQuantile);
    if (!levels_.empty() && at <= levels_.back()) continue;
    levels_.push_back(at);
    thresholds_.push_back(std::max(threshold, thresholds_.empty() ? 0.0 : thresholds_.back()));
  }
  return true;
}

double LibrarySpace::noisePoints() const {
  return std::max(noiseGain_ * comparedPoints_ - static_cast<double>(components_.components()), 0.0);
}

double LibrarySpace::maxNoiseLevel() const { return levels_.empty() ? 0 : levels_.back(); }

double LibrarySpace::thresholdAt(double level) const {
  if (thresholds_.empty()) return 0;
  if (!(level > levels_.front())) return thresholds_.front();
  for (std::size_t l = 1; l < levels_.size(); ++l)
    if (level <= levels_[l]) {
      const double share = (level - levels_[l - 1]) / (levels_[l] - levels_[l - 1]);
      return thresholds_[l - 1] + share * (thresholds_[l] - thresholds_[l - 1]);
    }
  return thresholds_.back();
}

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
  out.numbers(withinAxes_);
  out.numbers(withinSpread_);
  out.number(noiseGain_);
  out.number(comparedPoints_);
  out.number(q0_);
  out.number(h0_);
  out.word(levels_.size());
  out.numbers(levels_);
  out.numbers(thresholds_);
}

std::uint64_t LibrarySpace::maxWrittenBytes(std::uint64_t points, std::uint64_t classes, std::uint64_t components) {
  constexpr std::uint64_t kWord = sizeof(std::uint64_t), kNumber = sizeof(double);
  const std::uint64_t perClass = saturatingSum({saturatingProduct(points, kNumber), kWord, saturatingProduct(components, kNumber)});
  return saturatingSum({2 * kWord,                                                   // first, last
                        2 * kWord, saturatingProduct(saturatingProduct(components + 1, points), kNumber),  // components
                        kWord, saturatingProduct(classes, perClass),                 // class means
                        saturatingProduct(saturatingProduct(components, components + 1), kNumber),  // within
                        4 * kNumber, kWord, 2 * kNumber * std::size(kCalibrationLevels)});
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
  if (!in.numbers(k * k, &withinAxes_) || !in.numbers(k, &withinSpread_) || !in.number(&noiseGain_) ||
      !in.number(&comparedPoints_) || !in.number(&q0_) || !in.number(&h0_) ||
      !in.count(&levels, std::size(kCalibrationLevels), 2 * sizeof(double)) || !in.numbers(levels, &levels_) ||
      !in.numbers(levels, &thresholds_) || !(q0_ > 0) || !(h0_ > 0))
    return fail();
  return true;
}

}  // namespace identification
