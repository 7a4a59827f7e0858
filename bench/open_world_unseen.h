#pragma once
// A second set of cases the rule and the chain were not developed on, written before the
// methods it measures were changed and measured only with --unseen: kinds the library lacks
// (published band positions, heights relative to the strongest) and library cells measured
// in ways the tuned conditions do not contain (a coarser axis, wider bands, a fluorescence of
// another form, another spectral response).

#include <cmath>
#include <vector>

#include "bench/open_world_cases.h"

namespace openworld {

enum class UnseenKind { kGypsum, kCalcite, kSulfurCell, kPolyphosphateCell, kErythrocyte, kSilicon, kStarch,
                        kDeuteratedCell };
inline constexpr UnseenKind kUnseenKinds[] = {UnseenKind::kGypsum,       UnseenKind::kCalcite,
                                              UnseenKind::kSulfurCell,   UnseenKind::kPolyphosphateCell,
                                              UnseenKind::kErythrocyte,  UnseenKind::kSilicon,
                                              UnseenKind::kStarch,       UnseenKind::kDeuteratedCell};

inline const char* unseenName(UnseenKind k) {
  switch (k) {
    case UnseenKind::kGypsum: return "gypsum particle";
    case UnseenKind::kCalcite: return "calcite grain";
    case UnseenKind::kSulfurCell: return "library cell with sulfur globules";
    case UnseenKind::kPolyphosphateCell: return "library cell with polyphosphate";
    case UnseenKind::kErythrocyte: return "erythrocyte (haemoglobin)";
    case UnseenKind::kSilicon: return "silicon fragment";
    case UnseenKind::kStarch: return "starch granule";
    case UnseenKind::kDeuteratedCell: return "library cell grown in heavy water";
  }
  return "";
}

// Gypsum, CaSO4 2H2O: nu2 415/494, nu4 618/670, nu1 1008, nu3 1135.
inline const std::vector<datagen::Band> kGypsum = {
    {415, 10, 0.22}, {494, 10, 0.28}, {618, 8, 0.10}, {670, 8, 0.08}, {1008, 7, 1.0}, {1135, 10, 0.08}};
// Calcite, CaCO3: lattice 156/282, nu4 712, nu1 1086, nu3 1436.
inline const std::vector<datagen::Band> kCalcite = {
    {156, 10, 0.30}, {282, 12, 0.45}, {712, 8, 0.15}, {1086, 6, 1.0}, {1436, 12, 0.05}};
// Elemental sulfur S8: 153, 219, 473.
inline const std::vector<datagen::Band> kSulfur = {{153, 8, 0.60}, {219, 8, 0.45}, {473, 10, 1.0}};
// Polyphosphate: PO2- symmetric stretch 1165, P-O-P 690.
inline const std::vector<datagen::Band> kPolyphosphate = {{690, 14, 0.35}, {1165, 14, 1.0}};
// Oxyhaemoglobin under 532 nm (resonance through its Q bands): nu15 752, nu22 1125, nu13 1224,
// nu4 1375, nu11 1548, nu19 1586, nu10 1638.
inline const std::vector<datagen::Band> kHaemoglobin = {
    {752, 10, 0.75}, {1125, 12, 0.35}, {1224, 14, 0.30}, {1375, 14, 0.90}, {1548, 14, 0.60}, {1586, 14, 1.0},
    {1638, 14, 0.50}};
// Crystalline silicon: the optical phonon 520, second order 300 and 960.
inline const std::vector<datagen::Band> kSilicon = {{300, 40, 0.06}, {520, 5, 1.0}, {960, 50, 0.05}};
// Starch: skeletal 478, 865, 940, C-O and C-C 1083 and 1127, 1340, CH2 1460, CH stretch 2910.
inline const std::vector<datagen::Band> kStarch = {
    {478, 20, 1.0}, {865, 16, 0.35}, {940, 20, 0.45}, {1083, 20, 0.35}, {1127, 18, 0.40}, {1340, 20, 0.30},
    {1460, 20, 0.25}, {2910, 40, 0.90}};
// C-D stretches of biomass grown in heavy water, 2070-2300.
inline const std::vector<datagen::Band> kCarbonDeuterium = {{2120, 50, 0.6}, {2185, 60, 1.0}};

inline Parts unseenParts(UnseenKind kind, double shift, Draw& draw) {
  auto particle = [&](const std::vector<datagen::Band>& bands, double fluorescence) {
    return particleParts(bands, fluorescence, -0.15, shift, draw);
  };
  switch (kind) {
    case UnseenKind::kGypsum: return particle(kGypsum, 700);
    case UnseenKind::kCalcite: return particle(kCalcite, 500);
    case UnseenKind::kSilicon: return particle(kSilicon, 300);
    case UnseenKind::kStarch: return particle(kStarch, 1200);
    case UnseenKind::kErythrocyte: return particle(kHaemoglobin, 2500);
    case UnseenKind::kSulfurCell: return libraryCellWith(kSulfur, 0.4, 1.0, shift, draw);
    case UnseenKind::kPolyphosphateCell: return libraryCellWith(kPolyphosphate, 0.3, 0.8, shift, draw);
    case UnseenKind::kDeuteratedCell: return libraryCellWith(kCarbonDeuterium, 0.3, 0.8, shift, draw);
  }
  return {};
}

// Library cells measured in ways the tuned conditions do not contain.
enum class UnseenMeasurement { kCoarseAxis, kWiderBands, kPolynomialBackground, kSpectralResponse };
inline constexpr UnseenMeasurement kUnseenMeasurements[] = {
    UnseenMeasurement::kCoarseAxis, UnseenMeasurement::kWiderBands, UnseenMeasurement::kPolynomialBackground,
    UnseenMeasurement::kSpectralResponse};

inline const char* unseenName(UnseenMeasurement m) {
  switch (m) {
    case UnseenMeasurement::kCoarseAxis: return "700 points 120-3040 cm-1";
    case UnseenMeasurement::kWiderBands: return "bands wider by a 7 cm-1 slit";
    case UnseenMeasurement::kPolynomialBackground: return "cubic background up to 15x, SNR 20";
    case UnseenMeasurement::kSpectralResponse: return "spectral response +-25 % tilt";
  }
  return "";
}

// The bands seen through a wider slit: convolved with a Gaussian of `fwhm` cm^-1 on the CCD axis.
inline std::vector<double> broadened(const std::vector<double>& y, double fwhm) {
  const auto x = datagen::ramanShift();
  const double sigma = fwhm / 2.3548;
  std::vector<double> out(y.size(), 0.0);
  for (std::size_t i = 0; i < y.size(); ++i) {
    double sum = 0, weights = 0;
    for (std::size_t j = i > 20 ? i - 20 : 0; j < std::min(y.size(), i + 21); ++j) {
      const double w = std::exp(-0.5 * std::pow((x[j] - x[i]) / sigma, 2));
      sum += w * y[j], weights += w;
    }
    out[i] = sum / weights;
  }
  return out;
}

// A library cell of type t measured as `kind` says.
inline Spectrum measureUnseen(UnseenMeasurement kind, int t, Draw& draw) {
  const auto x = datagen::ramanShift();
  Parts p = cellParts(datagen::kTypes[static_cast<std::size_t>(t)], draw.uniform(-1, 1), draw);
  Measurement m;
  switch (kind) {
    case UnseenMeasurement::kCoarseAxis: {
      const Spectrum fine = measure(p, m, draw);
      Spectrum s;
      for (int i = 0; i < 700; ++i) {
        const double at = 120 + (3040.0 - 120) * i / 699;
        const auto upper = static_cast<std::size_t>(std::lower_bound(fine.x.begin(), fine.x.end(), at) - fine.x.begin());
        const double share = (at - fine.x[upper - 1]) / (fine.x[upper] - fine.x[upper - 1]);
        s.x.push_back(at);
        s.y.push_back(fine.y[upper - 1] + share * (fine.y[upper] - fine.y[upper - 1]));
      }
      return s;
    }
    case UnseenMeasurement::kWiderBands:
      p.bands = broadened(p.bands, 7);
      return measure(p, m, draw);
    case UnseenMeasurement::kPolynomialBackground: {
      const double band = largestBand(p.bands);
      const double a = draw.uniform(-1, 1), b = draw.uniform(-1, 1), c = draw.uniform(-1, 1);
      for (std::size_t k = 0; k < p.floor.size(); ++k) {
        const double u = (x[k] - 1575) / 1475;
        p.floor[k] += 15 * band * (1 + 0.6 * a * u + 0.3 * b * u * u + 0.3 * c * u * u * u) / 2.2;
      }
      m.peakSnr = 20;
      return measure(p, m, draw);
    }
    case UnseenMeasurement::kSpectralResponse: {
      const double tilt = draw.uniform(-0.25, 0.25);
      for (std::size_t k = 0; k < p.bands.size(); ++k) {
        const double response = 1 + tilt * (x[k] - 1575) / 1475;
        p.bands[k] *= response, p.floor[k] *= response;
      }
      return measure(p, m, draw);
    }
  }
  return measure(p, m, draw);
}

}  // namespace openworld
