#pragma once
// The model the simulated specimen's spectra are drawn from: the CCD axis, the slide's signal and
// a cell of each type (cell_types.h) with its variation, noise and rounding. The data generator
// writes the data folder from it; the accuracy benchmark draws fresh cells from it.
//
// Deterministic: its own pseudo-random sequence and its own normal deviates (the standard
// library's distributions differ between implementations).
//
// Spectra: 1581 CCD pixels behind a 532.06 nm laser, wavelengths evenly spaced from 535 to
// 636 nm, Raman shift 1e7/532.06 - 1e7/lambda (about 103 to 3047 cm^-1), rounded to two decimals.
// Intensities are counts with one decimal, kept within 100..60000.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "cell_types.h"

namespace datagen {

inline constexpr int kPoints = 1581;
inline constexpr double kLaserNm = 532.06;
inline constexpr double kFirstNm = 535.0;
inline constexpr double kLastNm = 636.0;

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // splitmix64
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double normal() {
    const double u1 = std::max(uniform(), 1e-300);
    const double u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.14159265358979323846 * u2);
  }

 private:
  std::uint64_t state_;
};

// The CaF2 slide.
inline const std::vector<Band> kSubstrate = {{322, 7, 1.0}};

inline std::array<double, kPoints> ramanShift() {
  std::array<double, kPoints> x{};
  const double laser = 1e7 / kLaserNm;
  for (int k = 0; k < kPoints; ++k) {
    const double nm = kFirstNm + (kLastNm - kFirstNm) * k / (kPoints - 1);
    x[k] = std::round((laser - 1e7 / nm) * 100.0) / 100.0;
  }
  return x;
}

inline double lorentzian(double x, const Band& b, double shift) {
  const double d = (x - b.centre - shift) / (b.width / 2);
  return b.height / (1 + d * d);
}

// The slide's bands, each with a height and position jitter of its own.
inline void addJitteredBands(std::vector<double>& y, const std::array<double, kPoints>& x, const std::vector<Band>& bands,
                      double scale, Random& random, double jitter) {
  if (scale <= 0) return;
  for (const Band& b : bands) {
    const double amplitude = scale * std::max(0.2, 1 + 0.08 * random.normal() * jitter);
    const double shift = 1.5 * random.normal() * jitter;
    for (int k = 0; k < kPoints; ++k) y[k] += amplitude * lorentzian(x[k], b, shift);
  }
}

// One molecule's bands, all scaled by one amount.
inline void addGroup(std::vector<double>& y, const std::array<double, kPoints>& x, const std::vector<Band>& bands,
              double amount) {
  for (const Band& b : bands)
    for (int k = 0; k < kPoints; ++k) y[k] += amount * lorentzian(x[k], b, 0.0);
}

// The slide's weak fluorescence as the CCD sees it: rising into the green-yellow, then falling.
inline void addSlideFluorescence(std::vector<double>& y, const std::array<double, kPoints>& x, double level, double tilt) {
  for (int k = 0; k < kPoints; ++k) {
    const double t = (x[k] - 1700.0) / 1500.0;
    y[k] += level * (0.55 + 0.45 * std::exp(-t * t)) * (1 + tilt * t);
  }
}

// The fluorescence shape of a cell type at Raman shift `x`, about 1 at its reference point.
inline double fluorescenceShape(Fluorescence shape, double x) {
  switch (shape) {
    case Fluorescence::kFlavin: {
      const double t = (x - 600.0) / 1400.0;
      return 0.45 + 0.55 * std::exp(-t * t);
    }
    case Fluorescence::kBroad: {
      const double t = (x - 1500.0) / 1100.0;
      return 0.5 + 0.5 * std::exp(-t * t);
    }
    case Fluorescence::kChlorophyll:
      return 0.2 + std::exp((x - 2700.0) / 550.0);
    case Fluorescence::kTissue:
      return 1.0 - 0.15 * (x - 1500.0) / 1500.0;
  }
  return 1.0;
}

// Shot noise plus read noise, then rounding to the tenth of a count the text keeps.
inline void finish(std::vector<double>& y, Random& random) {
  for (double& v : y) {
    v += std::sqrt(std::max(v, 1.0)) * random.normal() + 4.0 * random.normal();
    v = std::clamp(std::round(v * 10.0) / 10.0, 100.0, 60000.0);
  }
}

inline std::vector<double> substrateSignal(const std::array<double, kPoints>& x, Random& random, double scale) {
  std::vector<double> y(kPoints, 0.0);
  addSlideFluorescence(y, x, 900.0 * scale, -0.1);
  addJitteredBands(y, x, kSubstrate, 7000.0 * scale, random, 0.5);
  return y;
}

// Type of a cell signal file: consecutive numbers cycle through the six types, so that even a
// plate of a few cells shows several kinds.
inline int typeOfFile(int number) { return (number - 1) % kCellTypes; }

// A factor around 1 whose logarithm is normal with the given spread.
inline double logNormal(Random& random, double spread) { return std::exp(spread * random.normal()); }

inline std::vector<double> cellSignal(const std::array<double, kPoints>& x, const CellType& t, Random& random) {
  std::vector<double> y = substrateSignal(x, random, 0.35);  // the laser still sees the slide
  // How much of the cell the focus holds scales every band alike.
  const double scale = t.bandScale * logNormal(random, 0.18);
  for (int g = 0; g < kGroups; ++g) {
    const double amount = t.amount[static_cast<std::size_t>(g)];
    if (amount <= 0) continue;
    addGroup(y, x, *kGroupBands[static_cast<std::size_t>(g)], scale * amount * logNormal(random, 0.12));
  }
  const double level = t.fluorescence * logNormal(random, 0.35);
  const double tilt = 0.08 * random.normal();
  for (int k = 0; k < kPoints; ++k)
    y[k] += level * fluorescenceShape(t.fluorescenceShape, x[k]) * (1 + tilt * (x[k] - 1500.0) / 1500.0);
  return y;
}

}  // namespace datagen
