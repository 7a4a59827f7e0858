#pragma once
// The cell types of the simulated specimen: their Raman bands, grouped by the molecules that carry
// them, and the shape of their autofluorescence. Band positions and assignments are the published
// ones listed in data/README.md; heights are relative within a group and in units of the type's
// band scale (counts per unit height).
//
// A replicate cell varies the way measured cells of one type do: by composition (each group of
// bands scaled by one factor of its own, so the bands of one molecule rise and fall together) and
// by its fluorescence level, never band by band.

#include <array>
#include <vector>

namespace datagen {

struct Band {
  double centre;  // cm^-1
  double width;   // full width at half maximum, cm^-1
  double height;  // relative to the other bands of its group
};

// Protein: Phe 1004/1032/1605, Tyr 643/853, C-N 1128, amide III 1240-1270, CH2/CH3 deformation
// 1450, amide I 1655, CH3 stretch 2935/2970.
inline const std::vector<Band> kProtein = {
    {643, 12, 0.12},  {853, 16, 0.22},  {1004, 8, 0.85},  {1032, 10, 0.22}, {1128, 18, 0.20},
    {1240, 40, 0.30}, {1270, 40, 0.30}, {1450, 26, 0.60}, {1605, 14, 0.20}, {1655, 38, 0.70},
    {2935, 45, 1.40}, {2970, 30, 0.45}};
// Lipid: C-C stretch 1065, CH2 twist 1300, CH2 scissoring 1440, ester C=O 1745, CH2 stretches
// 2850/2885.
inline const std::vector<Band> kLipid = {
    {1065, 18, 0.20}, {1300, 24, 0.45}, {1440, 26, 0.75}, {1745, 22, 0.25}, {2850, 28, 0.80},
    {2885, 30, 0.90}};
// Nucleic acid: adenine 728, pyrimidine ring and O-P-O 785, PO2- 1095, adenine/guanine 1340, 1485,
// 1578.
inline const std::vector<Band> kNucleicAcid = {
    {728, 14, 0.30}, {785, 16, 0.65}, {1095, 22, 0.35}, {1340, 28, 0.55}, {1485, 20, 0.25}, {1578, 20, 0.45}};
// Carotenoid, resonance-enhanced at 532 nm: CH3 rocking 1005, C-C 1157, C=C 1520, overtone 2300.
inline const std::vector<Band> kCarotenoid = {{1005, 9, 0.55}, {1157, 12, 1.10}, {1520, 14, 1.60}, {2300, 30, 0.12}};
// Reduced cytochrome c, resonance-enhanced through its Q band at 532 nm: pyrrole breathing 750,
// 1127, 1313, 1585.
inline const std::vector<Band> kCytochromeC = {{750, 10, 0.90}, {1127, 12, 0.55}, {1313, 12, 0.50}, {1585, 12, 0.75}};
// Ergosterol of the yeast membrane: conjugated C=C 1602.
inline const std::vector<Band> kErgosterol = {{1602, 12, 1.0}};
// Polysaccharide (yeast glucan, the capsule of some Gram-negative rods): skeletal 480, C-O-C 940,
// C-O and C-C stretches 1085 and 1125.
inline const std::vector<Band> kPolysaccharide = {{480, 25, 0.35}, {940, 25, 0.30}, {1085, 30, 0.40}, {1125, 25, 0.30}};
// Cholesterol of mammalian membranes: sterol ring 702, sterol C=C 1670.
inline const std::vector<Band> kCholesterol = {{702, 10, 0.30}, {1670, 20, 0.20}};

enum class Group { kProtein, kLipid, kNucleicAcid, kCarotenoid, kCytochromeC, kErgosterol, kPolysaccharide,
                   kCholesterol, kCount };
inline constexpr int kGroups = static_cast<int>(Group::kCount);

inline const std::array<const std::vector<Band>*, kGroups> kGroupBands = {
    &kProtein, &kLipid, &kNucleicAcid, &kCarotenoid, &kCytochromeC, &kErgosterol, &kPolysaccharide, &kCholesterol};

// How the autofluorescence of a type rises and falls along the Raman-shift axis.
enum class Fluorescence {
  kFlavin,       // cellular flavins: a broad maximum at low shift, falling towards the red
  kBroad,        // a wide hump over the fingerprint region (yeast)
  kChlorophyll,  // the tail of chlorophyll a emission (near 680 nm) rising steeply to the red end
  kTissue,       // mammalian cells: a slow, nearly flat slope
};

struct CellType {
  const char* name;
  std::array<double, kGroups> amount;  // mean weight of each group, by Group
  double bandScale;                    // counts per unit band height
  Fluorescence fluorescenceShape;
  double fluorescence;                 // mean counts of the fluorescence at its reference point
};

inline constexpr int kCellTypes = 6;

// File n of the data folder holds type ((n - 1) mod 6) + 1 of this table. Types 1 and 5 are two
// Gram-negative rods that differ only in a few band ratios (less nucleic acid, more lipid and a
// polysaccharide capsule in the second), so telling them apart takes more than the first glance.
//                                 protein lipid nucleic carot. cyt c  ergost. polys. chol.
inline const std::array<CellType, kCellTypes> kTypes = {{
    {"Gram-negative rod A (Escherichia-like)", {1.0, 0.55, 1.35, 0, 0, 0, 0, 0}, 4200, Fluorescence::kFlavin, 2600},
    {"Gram-positive coccus with carotenoid pigment", {0.8, 0.5, 0.8, 3.2, 0, 0, 0.2, 0}, 3800, Fluorescence::kFlavin,
     3400},
    {"Budding yeast", {1.0, 1.1, 0.7, 0, 0.9, 1.1, 0.9, 0}, 4300, Fluorescence::kBroad, 3000},
    {"Lipid-rich microalga", {0.7, 2.2, 0.5, 1.8, 0, 0, 0.3, 0}, 3600, Fluorescence::kChlorophyll, 4000},
    {"Gram-negative rod B (Klebsiella-like, capsulated)", {1.0, 0.75, 1.05, 0, 0, 0, 0.35, 0}, 4200,
     Fluorescence::kFlavin, 2600},
    {"Mammalian epithelial cell", {1.2, 1.0, 1.0, 0, 0.7, 0, 0, 1.0}, 3400, Fluorescence::kTissue, 4200},
}};

}  // namespace datagen
