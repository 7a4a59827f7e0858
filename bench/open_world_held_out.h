/*
 * Builds synthetic test subjects as Parts, a band signal kept apart from its smooth floor, which
 * is the form measure() takes to produce a Spectrum. heldOutParts() follows one of two routes: a
 * free particle gets a band table placed over slide and fluorescence by particleParts(), while a
 * cell comes from cellParts() with either an extra band signal added or one group amount replaced.
 * The band tables are constant, so the only state that changes is the caller's Draw. Each case
 * takes its random values from it in a fixed sequence, so reordering draws or calls changes the
 * results for a given seed.
 */
#pragma once
// Kinds the library lacks that the tuned benchmark cases do not contain, written once and
// measured only with --held-out: whether the rejection rule holds beyond the cases it was
// developed on. Band positions are published ones; heights are relative to the strongest.

#include <vector>

#include "bench/open_world_cases.h"

namespace openworld {

// A new kind also needs an entry in kHeldOutKinds, a name in heldOutName() and a case in
// heldOutParts(); the array takes its length from its own list, so an omission there still
// compiles.
enum class HeldOutKind { kSpore, kCellulose, kApatite, kAlkyneTaggedCell, kMelaninLike, kPolyhydroxybutyrateCell,
                         kNitrateCell, kLipidDroplet, kCaroteneCrystal, kPolyethylene, kCytochromeRichCell };
inline constexpr HeldOutKind kHeldOutKinds[] = {
    HeldOutKind::kSpore,        HeldOutKind::kCellulose,       HeldOutKind::kApatite,
    HeldOutKind::kAlkyneTaggedCell, HeldOutKind::kMelaninLike, HeldOutKind::kPolyhydroxybutyrateCell,
    HeldOutKind::kNitrateCell,  HeldOutKind::kLipidDroplet,    HeldOutKind::kCaroteneCrystal,
    HeldOutKind::kPolyethylene, HeldOutKind::kCytochromeRichCell};

inline const char* heldOutName(HeldOutKind k) {
  switch (k) {
    case HeldOutKind::kSpore: return "spore (calcium dipicolinate)";
    case HeldOutKind::kCellulose: return "cellulose fibre";
    case HeldOutKind::kApatite: return "hydroxyapatite particle";
    case HeldOutKind::kAlkyneTaggedCell: return "library cell with an alkyne tag";
    case HeldOutKind::kMelaninLike: return "melanin-like particle";
    case HeldOutKind::kPolyhydroxybutyrateCell: return "rod A holding PHB granules";
    case HeldOutKind::kNitrateCell: return "library cell holding nitrate";
    case HeldOutKind::kLipidDroplet: return "lipid droplet";
    case HeldOutKind::kCaroteneCrystal: return "carotene crystal";
    case HeldOutKind::kPolyethylene: return "polyethylene particle";
    case HeldOutKind::kCytochromeRichCell: return "cell rich in cytochrome c";
  }
  return "";
}

// Calcium dipicolinate of bacterial spores.
inline const std::vector<datagen::Band> kDipicolinate = {
    {660, 10, 0.15}, {824, 10, 0.12}, {1017, 10, 1.0}, {1395, 14, 0.45}, {1446, 14, 0.25}, {1572, 14, 0.35},
    {3070, 20, 0.20}};
// Cellulose.
inline const std::vector<datagen::Band> kCellulose = {
    {380, 14, 0.40}, {897, 12, 0.25}, {1095, 16, 1.0}, {1120, 14, 0.90}, {1335, 20, 0.35}, {1378, 16, 0.45},
    {2895, 30, 1.10}};
// Hydroxyapatite.
inline const std::vector<datagen::Band> kApatite = {{430, 20, 0.20}, {590, 20, 0.15}, {960, 10, 1.0}, {1070, 14, 0.15}};
// Melanin: two very broad bands.
inline const std::vector<datagen::Band> kMelanin = {{1380, 180, 0.8}, {1580, 120, 1.0}};
// Poly-3-hydroxybutyrate.
inline const std::vector<datagen::Band> kPolyhydroxybutyrate = {
    {840, 12, 0.30}, {1060, 16, 0.15}, {1365, 16, 0.20}, {1450, 20, 0.35}, {1734, 14, 1.0}, {2935, 30, 0.80}};

// Polyethylene.
inline const std::vector<datagen::Band> kPolyethylene = {
    {1062, 10, 0.45}, {1130, 10, 0.40}, {1295, 10, 0.50}, {1440, 14, 0.60}, {2848, 16, 1.0}, {2882, 16, 1.2}};

inline Parts heldOutParts(HeldOutKind kind, double shift, Draw& draw) {
  // Needed only where bands are added by hand: cellParts() and particleParts() derive the same
  // shifted axis themselves. Sharing one shift keeps added bands aligned with the cell's own, so
  // with a shift of 1 the 2120 tag shows at 2121.
  const auto x = axisShiftedBy(shift);
  Parts p;
  auto particle = [&](const std::vector<datagen::Band>& bands, double fluorescence) {
    // The slope 0.2 makes the fluorescence fall by a fifth from 1500 to 3000 cm-1. For the spore,
    // 1500 is scaled by 0.5 to 1.5; at a factor of 1 it adds 1500 counts at 1500 cm-1 and 1200 at
    // 3000.
    return particleParts(bands, fluorescence, 0.2, shift, draw);
  };
  switch (kind) {
    case HeldOutKind::kSpore: return particle(kDipicolinate, 1500);
    case HeldOutKind::kCellulose: return particle(kCellulose, 800);
    case HeldOutKind::kApatite: return particle(kApatite, 600);
    case HeldOutKind::kMelaninLike: return particle(kMelanin, 4000);
    case HeldOutKind::kAlkyneTaggedCell: {
      const datagen::CellType& like = datagen::kTypes[static_cast<std::size_t>(draw.integer(0, datagen::kCellTypes - 1))];
      p = cellParts(like, shift, draw);
      const std::vector<double> tag = bandsOf(x, {{2120, 14, 1.0}}, like.bandScale * draw.uniform(0.3, 0.8));
      // Added to the bands, not the floor, so that largestBand() counts the tag when measure()
      // scales noise and cosmic rays.
      for (std::size_t i = 0; i < tag.size(); ++i) p.bands[i] += tag[i];
      return p;
    }
    case HeldOutKind::kPolyethylene: return particle(kPolyethylene, 500);
    // This table and the lipid one below belong to datagen, so editing them there changes these
    // particles too.
    case HeldOutKind::kCaroteneCrystal: return particle(datagen::kCarotenoid, 1500);
    case HeldOutKind::kLipidDroplet: return particle(datagen::kLipid, 1000);
    case HeldOutKind::kNitrateCell: {
      const datagen::CellType& like = datagen::kTypes[static_cast<std::size_t>(draw.integer(0, datagen::kCellTypes - 1))];
      p = cellParts(like, shift, draw);
      const std::vector<double> nitrate = bandsOf(x, {{1049, 8, 1.0}}, like.bandScale * draw.uniform(0.3, 0.8));
      for (std::size_t i = 0; i < nitrate.size(); ++i) p.bands[i] += nitrate[i];
      return p;
    }
    case HeldOutKind::kCytochromeRichCell: {
      // A copy, because the next line overwrites an amount and kTypes is shared by every other
      // case.
      datagen::CellType rich = datagen::kTypes[static_cast<std::size_t>(draw.integer(0, datagen::kCellTypes - 1))];
      rich.amount[static_cast<std::size_t>(datagen::Group::kCytochromeC)] = draw.uniform(2.5, 4);
      return cellParts(rich, shift, draw);
    }
    case HeldOutKind::kPolyhydroxybutyrateCell: {
      // Always type 0, so unlike the other cell cases no type is drawn here.
      const datagen::CellType& rod = datagen::kTypes[0];
      p = cellParts(rod, shift, draw);
      const std::vector<double> granules = bandsOf(x, kPolyhydroxybutyrate, rod.bandScale * draw.uniform(0.4, 1.0));
      for (std::size_t i = 0; i < granules.size(); ++i) p.bands[i] += granules[i];
      return p;
    }
  }
  return p;
}

}  // namespace openworld
