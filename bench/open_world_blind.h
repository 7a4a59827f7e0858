#pragma once
// A third set of library cells measured in ways neither the benchmark's conditions nor the
// earlier held-out sets contain, written before the chain was changed for cells measured
// differently and measured only with --blind: another coarse axis that reaches past the
// library's, a slit of Lorentzian profile, a spectral response with a bump, a calibration
// stretched along the axis, an etalon's ripple and a detector saturated at the strongest band.

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/open_world_cases.h"

namespace openworld {

enum class BlindMeasurement { kAxis512, kLorentzianSlit, kResponseBump, kStretchedAxis, kEtalonRipple, kSaturatedTop };
inline constexpr BlindMeasurement kBlindMeasurements[] = {
    BlindMeasurement::kAxis512,       BlindMeasurement::kLorentzianSlit, BlindMeasurement::kResponseBump,
    BlindMeasurement::kStretchedAxis, BlindMeasurement::kEtalonRipple,   BlindMeasurement::kSaturatedTop};

inline const char* blindName(BlindMeasurement m) {
  switch (m) {
    case BlindMeasurement::kAxis512: return "512 points 200-3200 cm-1";
    case BlindMeasurement::kLorentzianSlit: return "Lorentzian slit of 5 cm-1";
    case BlindMeasurement::kResponseBump: return "response with a bump of +-20 %";
    case BlindMeasurement::kStretchedAxis: return "axis stretched, -3 to +3 cm-1";
    case BlindMeasurement::kEtalonRipple: return "etalon ripple of 3-6 %";
    case BlindMeasurement::kSaturatedTop: return "saturated at 85-95 % of the top";
  }
  return "";
}

// y convolved on the CCD axis with a Lorentzian of full width `fwhm` cm^-1 (cut at 12 widths).
inline std::vector<double> lorentzianSlit(const std::vector<double>& y, double fwhm) {
  const auto x = datagen::ramanShift();
  const double half = fwhm / 2;
  std::vector<double> out(y.size(), 0.0);
  for (std::size_t i = 0; i < y.size(); ++i) {
    double sum = 0, weights = 0;
    for (std::size_t j = 0; j < y.size(); ++j) {
      const double d = x[j] - x[i];
      if (std::abs(d) > 12 * fwhm) continue;
      const double w = 1 / (1 + (d / half) * (d / half));
      sum += w * y[j], weights += w;
    }
    out[i] = sum / weights;
  }
  return out;
}

// The measured spectrum (x, y) read at the abscissae `at` (ascending), linearly, the ends held.
inline Spectrum readAt(const Spectrum& s, const std::vector<double>& at) {
  Spectrum out;
  for (double a : at) {
    const double c = std::clamp(a, s.x.front(), s.x.back());
    auto upper = static_cast<std::size_t>(std::lower_bound(s.x.begin(), s.x.end(), c) - s.x.begin());
    upper = std::clamp<std::size_t>(upper, 1, s.x.size() - 1);
    const double share = (c - s.x[upper - 1]) / (s.x[upper] - s.x[upper - 1]);
    out.x.push_back(a);
    out.y.push_back(s.y[upper - 1] + share * (s.y[upper] - s.y[upper - 1]));
  }
  return out;
}

// A library cell of type t measured as `kind` says.
inline Spectrum measureBlind(BlindMeasurement kind, int t, Draw& draw) {
  const auto ccd = datagen::ramanShift();
  Parts p = cellParts(datagen::kTypes[static_cast<std::size_t>(t)], draw.uniform(-1, 1), draw);
  Measurement m;
  auto multiply = [&](auto response) {
    for (std::size_t k = 0; k < p.bands.size(); ++k) {
      const double r = response(ccd[k]);
      p.bands[k] *= r, p.floor[k] *= r;
    }
  };
  switch (kind) {
    case BlindMeasurement::kAxis512: {
      // The instrument's own pixels, 512 of them, each the mean of the CCD's light over its width:
      // read from the CCD spectrum at a fine step and averaged over each pixel.
      const Spectrum fine = measure(p, m, draw);
      std::vector<double> centres;
      for (int i = 0; i < 512; ++i) centres.push_back(200 + 3000.0 * i / 511);
      const double width = 3000.0 / 511;
      Spectrum s;
      for (double c : centres) {
        std::vector<double> within;
        for (int j = 0; j < 8; ++j) within.push_back(c - width / 2 + width * (j + 0.5) / 8);
        const Spectrum part = readAt(fine, within);
        double sum = 0;
        for (double v : part.y) sum += v;
        s.x.push_back(c);
        s.y.push_back(sum / 8);
      }
      return s;
    }
    case BlindMeasurement::kLorentzianSlit:
      p.bands = lorentzianSlit(p.bands, 5);
      return measure(p, m, draw);
    case BlindMeasurement::kResponseBump: {
      const double centre = draw.uniform(700, 2500), sigma = draw.uniform(250, 500);
      const double height = draw.uniform(0.1, 0.2) * (draw.uniform(0, 1) < 0.5 ? -1 : 1);
      multiply([&](double x) { return 1 + height * std::exp(-0.5 * (x - centre) * (x - centre) / (sigma * sigma)); });
      return measure(p, m, draw);
    }
    case BlindMeasurement::kStretchedAxis: {
      // The calibration off by a shift that changes along the axis: a band at c shows at
      // c + a + b (c - 1575), from a - 1475 b at the low end to a + 1475 b at the top.
      const double low = draw.uniform(-3, 3), high = draw.uniform(-3, 3);
      const double a = 0.5 * (low + high), b = (high - low) / (2 * 1475);
      Spectrum s = measure(p, m, draw);
      for (double& x : s.x) x = x - a - b * (x - 1575);
      return s;
    }
    case BlindMeasurement::kEtalonRipple: {
      const double amplitude = draw.uniform(0.03, 0.06), period = draw.uniform(60, 160), phase = draw.uniform(0, 6.283);
      multiply([&](double x) { return 1 + amplitude * std::sin(6.283185307 * x / period + phase); });
      return measure(p, m, draw);
    }
    case BlindMeasurement::kSaturatedTop: {
      Spectrum s = measure(p, m, draw);
      const double top = *std::max_element(s.y.begin() + 150, s.y.end());
      const double floor = *std::min_element(s.y.begin() + 150, s.y.end());
      const double limit = floor + draw.uniform(0.85, 0.95) * (top - floor);
      for (double& v : s.y) v = std::min(v, limit);
      return s;
    }
  }
  return measure(p, m, draw);
}

}  // namespace openworld
