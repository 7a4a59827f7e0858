/*
 * Turns a stored signal into simulated detector readings that repeat for equal inputs.
 * detectorModel gets the slide's shift and the cell's factor from two helpers, each with its own
 * generator, and draws photon noise, read noise and spikes from a third. The order of those draws
 * is part of the result: adding or swapping one changes the spectra that a given seed produces.
 */
#include "acquisition/detector_model.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace acquisition {
namespace {

// splitmix64's finaliser: spreads nearby inputs (cell 3, cell 4) over unrelated seeds.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  // The mixing is not symmetric, so run 1 with slide 2 and run 2 with slide 1 lead to different
  // seeds. Unsigned overflow simply wraps.
  std::uint64_t z = h ^ (v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2));
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// One stream of random numbers. uniform takes one engine output, normal two, and poisson a number
// that varies with its mean and its draws.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : engine_(seed) {}
  // Uniform in [0, 1): 53 random bits.
  double uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  double normal() {
    // Box-Muller; 1 - u keeps the logarithm's argument above 0.
    const double u = 1.0 - uniform(), v = uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
  }
  double poisson(double mean) {
    if (mean <= 0.0) return 0.0;
    // The loop below takes about `mean` rounds, so large means use a single normal draw, kept from
    // going below 0.
    if (mean > 50.0) return std::max(0.0, std::round(mean + std::sqrt(mean) * normal()));
    // Knuth: multiply uniforms until the product falls below e^-mean.
    const double limit = std::exp(-mean);
    // For mean 1 the limit is about 0.368; uniforms 0.8, 0.5 and 0.6 give products 0.8, 0.4 and
    // 0.24, so the result is 2.
    double product = uniform();
    int k = 0;
    while (product > limit) {
      ++k;
      product *= uniform();
    }
    return k;
  }

 private:
  std::mt19937_64 engine_;
};

// Needs at least one point and increasing x. Between x 100 and 102 with y 10 and 20, reading at
// 101.5 gives t = 0.75 and 17.5.
double sampleAt(const std::vector<double>& x, const std::vector<double>& y, double at) {
  if (at <= x.front()) return y.front();
  if (at >= x.back()) return y.back();
  // The two returns above ensure that both neighbours exist and that x[j - 1] <= at < x[j], so the
  // divisor is above 0.
  const auto upper = std::upper_bound(x.begin(), x.end(), at);
  const std::size_t j = static_cast<std::size_t>(upper - x.begin());
  const double t = (at - x[j - 1]) / (x[j] - x[j - 1]);
  return y[j - 1] + t * (y[j] - y[j - 1]);
}

}  // namespace

double slideAxisShift(const DetectorParameters& p, std::uint64_t run, std::uint64_t slide) {
  // The acquisition number is left out on purpose of the seed: the shift must not change between
  // spectra of one slide.
  Draws draws(mix(mix(run, slide), 0x51DE));
  return (2.0 * draws.uniform() - 1.0) * p.maxAxisShift;
}

double cellIntensityFactor(const DetectorParameters& p, std::uint64_t run, std::uint64_t slide, std::int64_t cell) {
  if (cell < 0) return 1.0;
  Draws draws(mix(mix(mix(run, slide), static_cast<std::uint64_t>(cell)), 0xCE11));
  return std::clamp(1.0 + p.cellFactorSpread * draws.normal(), 0.7, 1.3);
}

std::vector<double> detectorModel(const std::vector<double>& x, const std::vector<double>& y,
                                  const DetectorParameters& p, const DetectorSeed& seed) {
  const std::size_t n = std::min(x.size(), y.size());
  std::vector<double> out(n, 0.0);
  // Must precede the sampling, which reads the first and last points.
  if (n == 0) return out;
  // The fallback also keeps `scale` above 0 for the division at the end.
  const double exposure = p.exposureS > 0.0 ? p.exposureS : kReferenceExposureS;
  const double scale = exposure / kReferenceExposureS;
  const double shift = slideAxisShift(p, seed.run, seed.slide);
  const double factor = cellIntensityFactor(p, seed.run, seed.slide, seed.cell);
  const std::vector<double> xs(x.begin(), x.begin() + static_cast<long>(n));
  const std::vector<double> ys(y.begin(), y.begin() + static_cast<long>(n));

  // Including the acquisition number gives repeated measurements of one cell fresh noise. Cell -1
  // wraps to the largest unsigned value, which is still a valid seed.
  Draws draws(mix(mix(mix(mix(seed.run, seed.slide), static_cast<std::uint64_t>(seed.cell)), seed.acquisition), 0xACC));
  std::vector<double> counts(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double expected = std::max(0.0, factor * sampleAt(xs, ys, xs[i] + shift) * scale);
    counts[i] = draws.poisson(expected) + p.readNoiseCounts * draws.normal();
  }
  const double hits = draws.poisson(p.cosmicRaysPerSecond * exposure);
  for (int h = 0; h < static_cast<int>(hits); ++h) {
    // The min guards against the product rounding up to n. Spill past the last pixel is dropped.
    const std::size_t at = std::min(n - 1, static_cast<std::size_t>(draws.uniform() * static_cast<double>(n)));
    const double height = p.spikeMinCounts + draws.uniform() * (p.spikeMaxCounts - p.spikeMinCounts);
    counts[at] += height;
    if (at + 1 < n) counts[at + 1] += height / 2;
    if (at + 2 < n) counts[at + 2] += height / 4;
  }
  // At 0.5 s a signal of 200 is counted as about 100 and divided back to about 200. Read noise can
  // leave a value below 0.
  for (std::size_t i = 0; i < n; ++i) out[i] = std::round(counts[i] / scale * 100.0) / 100.0;
  return out;
}

}  // namespace acquisition
