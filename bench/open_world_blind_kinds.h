#pragma once
// A third set of cases the rule was not developed on, written before the rule it measures was
// changed and measured only with --blind-kinds: kinds the library lacks with published band
// positions that neither open_world_held_out.h nor open_world_unseen.h contains (heights
// relative to the strongest band of each), and library cells measured in two more ways.

#include <cmath>
#include <vector>

#include "bench/open_world_cases.h"

namespace openworld {

enum class BlindKind { kChitin, kBarite, kAnatase, kDnaDebris, kNitrileTaggedCell, kCarbon13Cell, kOleaginousYeast,
                       kCollagen, kPolymethylMethacrylate, kCarbonParticle, kQuartz };
inline constexpr BlindKind kBlindKinds[] = {
    BlindKind::kChitin,           BlindKind::kBarite,        BlindKind::kAnatase,
    BlindKind::kDnaDebris,        BlindKind::kNitrileTaggedCell, BlindKind::kCarbon13Cell,
    BlindKind::kOleaginousYeast,  BlindKind::kCollagen,      BlindKind::kPolymethylMethacrylate,
    BlindKind::kCarbonParticle,   BlindKind::kQuartz};

inline const char* blindName(BlindKind k) {
  switch (k) {
    case BlindKind::kChitin: return "chitin fragment";
    case BlindKind::kBarite: return "barite particle";
    case BlindKind::kAnatase: return "anatase particle";
    case BlindKind::kDnaDebris: return "DNA-rich debris";
    case BlindKind::kNitrileTaggedCell: return "library cell with a nitrile tag";
    case BlindKind::kCarbon13Cell: return "library cell grown on 13C";
    case BlindKind::kOleaginousYeast: return "oleaginous yeast (lipid bodies)";
    case BlindKind::kCollagen: return "collagen fibre";
    case BlindKind::kPolymethylMethacrylate: return "PMMA bead";
    case BlindKind::kCarbonParticle: return "carbon particle (D and G)";
    case BlindKind::kQuartz: return "quartz grain";
  }
  return "";
}

// alpha-chitin: ring 896 and 952, C-O 1060, C-O-C 1108 and 1145, amide III 1262, 1325, CH3
// deformation 1375, amide I 1622 and 1655, CH stretches 2880 and 2935.
inline const std::vector<datagen::Band> kChitin = {
    {497, 20, 0.20}, {896, 14, 0.35}, {952, 14, 0.20}, {1060, 16, 0.30}, {1108, 16, 0.50}, {1145, 16, 0.35},
    {1262, 20, 0.20}, {1325, 18, 0.35}, {1375, 16, 0.55}, {1622, 18, 0.25}, {1655, 24, 0.40}, {2880, 30, 1.0},
    {2935, 30, 0.60}};
// Barite, BaSO4: nu1 988, nu2 453/462, nu4 617/647, nu3 1085/1142/1167.
inline const std::vector<datagen::Band> kBarite = {
    {453, 8, 0.20}, {462, 8, 0.25}, {617, 8, 0.10}, {647, 8, 0.08}, {988, 6, 1.0}, {1085, 8, 0.05},
    {1142, 10, 0.10}, {1167, 10, 0.05}};
// Anatase, TiO2: Eg 144 (very strong), 197, B1g 399, A1g + B1g 513/519, Eg 639.
inline const std::vector<datagen::Band> kAnatase = {
    {144, 10, 1.0}, {197, 10, 0.05}, {399, 20, 0.25}, {516, 22, 0.25}, {639, 25, 0.30}};
// DNA: thymine 670, adenine 728, ring breathing and O-P-O 785, B-form backbone 835, PO2- 1095,
// 1240, guanine/adenine 1340 and 1375, 1485, 1578, 1668.
inline const std::vector<datagen::Band> kDna = {
    {670, 12, 0.15}, {728, 14, 0.30}, {785, 16, 1.0}, {835, 16, 0.20}, {1095, 20, 0.60}, {1240, 24, 0.20},
    {1340, 26, 0.50}, {1375, 20, 0.30}, {1485, 20, 0.35}, {1578, 20, 0.45}, {1668, 30, 0.20}};
// Collagen: 815, proline 855 and 921, hydroxyproline 876, 938, Phe 1003, amide III 1245/1270,
// CH2 1450, amide I 1667, CH stretch 2940.
inline const std::vector<datagen::Band> kCollagen = {
    {815, 12, 0.25}, {855, 12, 0.45}, {876, 12, 0.40}, {921, 12, 0.30}, {938, 14, 0.35}, {1003, 8, 0.35},
    {1245, 30, 0.50}, {1270, 30, 0.40}, {1450, 24, 0.70}, {1667, 34, 0.80}, {2940, 45, 1.50}};
// Poly(methyl methacrylate): 364, 484, 601, C-O-C 812, 968, 988, CH 1452, C=O 1728, CH
// stretches 2845, 2953, 3001.
inline const std::vector<datagen::Band> kPmma = {
    {364, 14, 0.15}, {484, 14, 0.20}, {601, 12, 0.30}, {812, 10, 1.0}, {968, 12, 0.25}, {988, 12, 0.35},
    {1452, 18, 0.60}, {1728, 16, 0.45}, {2845, 20, 0.30}, {2953, 24, 1.40}, {3001, 20, 0.50}};
// Disordered carbon: D 1350, G 1590, 2D 2700, all broad.
inline const std::vector<datagen::Band> kCarbon = {{1350, 60, 0.70}, {1590, 50, 1.0}, {2700, 80, 0.30}};
// alpha-quartz: 128, 206, 264, 355, 464 (strongest), 696, 808, 1082, 1162.
inline const std::vector<datagen::Band> kQuartz = {
    {128, 8, 0.40}, {206, 10, 0.45}, {264, 10, 0.10}, {355, 10, 0.10}, {464, 8, 1.0}, {696, 10, 0.03},
    {808, 10, 0.05}, {1082, 10, 0.04}, {1162, 10, 0.03}};
// C-N triple bond of a nitrile tag, 2230 (the cell-silent region).
inline const std::vector<datagen::Band> kNitrile = {{2230, 12, 1.0}};
// The ring breathing of phenylalanine, 1004 in 12C, at 967 where its carbons are 13C (stable
// isotope probing of cells): partly labelled cells show both.
inline const std::vector<datagen::Band> kPhenylalanine13C = {{967, 8, 1.0}};

inline Parts blindParts(BlindKind kind, double shift, Draw& draw) {
  const auto x = axisShiftedBy(shift);
  Parts p;
  auto particle = [&](const std::vector<datagen::Band>& bands, double fluorescence) {
    return particleParts(bands, fluorescence, 0.1, shift, draw);
  };
  switch (kind) {
    case BlindKind::kChitin: return particle(kChitin, 1200);
    case BlindKind::kBarite: return particle(kBarite, 400);
    case BlindKind::kAnatase: return particle(kAnatase, 400);
    case BlindKind::kCollagen: return particle(kCollagen, 2500);
    case BlindKind::kPolymethylMethacrylate: return particle(kPmma, 300);
    case BlindKind::kCarbonParticle: return particle(kCarbon, 3000);
    case BlindKind::kQuartz: return particle(kQuartz, 300);
    case BlindKind::kDnaDebris: {
      // Nucleic acid with a little protein left on it, no membrane.
      p = particle(kDna, 1500);
      const std::vector<double> protein = bandsOf(x, datagen::kProtein, draw.uniform(0.1, 0.3) * largestBand(p.bands));
      for (std::size_t i = 0; i < protein.size(); ++i) p.bands[i] += protein[i];
      return p;
    }
    case BlindKind::kNitrileTaggedCell: return libraryCellWith(kNitrile, 0.3, 0.8, shift, draw);
    // The 12C band's height of a cell's protein is about 0.85 of its band scale: a labelled
    // share of 0.3 to 0.8 of it.
    case BlindKind::kCarbon13Cell: return libraryCellWith(kPhenylalanine13C, 0.25, 0.7, shift, draw);
    case BlindKind::kOleaginousYeast: {
      datagen::CellType yeast = datagen::kTypes[2];
      yeast.amount[static_cast<std::size_t>(datagen::Group::kLipid)] = draw.uniform(3, 5);
      return cellParts(yeast, shift, draw);
    }
  }
  return p;
}

// Library cells measured in ways no other case contains.
enum class BlindSurrounding { kCoverslipGlass, kLaserTail };
inline constexpr BlindSurrounding kBlindSurroundings[] = {BlindSurrounding::kCoverslipGlass, BlindSurrounding::kLaserTail};

inline const char* blindName(BlindSurrounding m) {
  switch (m) {
    case BlindSurrounding::kCoverslipGlass: return "under coverslip glass, 1-3x";
    case BlindSurrounding::kLaserTail: return "laser-line tail below 400 cm-1";
  }
  return "";
}

// Borosilicate glass: broad bands near 490, 800, 1100 and 1400.
inline const std::vector<datagen::Band> kBorosilicate = {
    {490, 160, 1.0}, {800, 120, 0.25}, {1100, 160, 0.45}, {1400, 180, 0.20}};

// A library cell of type t measured as `kind` says, at the model's noise.
inline Spectrum measureSurrounded(BlindSurrounding kind, int t, Draw& draw) {
  const auto x = datagen::ramanShift();
  Parts p = cellParts(datagen::kTypes[static_cast<std::size_t>(t)], draw.uniform(-1, 1), draw);
  const double band = largestBand(p.bands);
  switch (kind) {
    case BlindSurrounding::kCoverslipGlass: {
      const std::vector<double> glass = bandsOf(x, kBorosilicate, draw.uniform(1, 3) * band);
      for (std::size_t i = 0; i < glass.size(); ++i) p.floor[i] += glass[i];
      break;
    }
    case BlindSurrounding::kLaserTail: {
      const double height = draw.uniform(10, 40) * band, decay = draw.uniform(40, 90);
      for (std::size_t i = 0; i < p.floor.size(); ++i) p.floor[i] += height * std::exp(-(x[i] - x[0]) / decay);
      break;
    }
  }
  return measure(p, {}, draw);
}

}  // namespace openworld
