#pragma once
// Test spectra for the open-world accuracy benchmark, drawn fresh from the generator's model of
// the specimen (tools/datagen/cell_model.h) with the benchmark's own seeds, never taken from the
// library's rows: cells of the library's six types measured the way a real measurement differs
// (a shifted axis, shot noise at a given peak signal-to-noise ratio, cosmic rays, strong or narrow
// fluorescence, another axis, descending order), and kinds the library lacks.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/datagen/cell_model.h"

namespace openworld {

struct Spectrum {
  std::vector<double> x, y;
};

// How a measurement differs from the library's.
struct Measurement {
  double maxShift = 0;      // the axis shifted by up to +- this, cm^-1
  double peakSnr = 0;       // shot noise at this peak signal-to-noise ratio (0: the model's own)
  int minRays = 0, maxRays = 0;
  double rayHeight = 20;    // cosmic rays up to this many times the largest band
  enum class Fluorescence { kNone, kHump, kExponential } fluorescence = Fluorescence::kNone;
  enum class Axis { kOwn, kFingerprint, kEvenWide } axis = Axis::kOwn;
  bool descending = false;
};

class Draw {
 public:
  explicit Draw(std::uint64_t seed) : random_(seed) {}
  double uniform(double a, double b) { return a + (b - a) * random_.uniform(); }
  int integer(int a, int b) { return a + static_cast<int>(random_.uniform() * (b - a + 1)) % (b - a + 1); }
  double normal() { return random_.normal(); }
  datagen::Random& random() { return random_; }

 private:
  datagen::Random random_;
};

inline std::array<double, datagen::kPoints> axisShiftedBy(double shift) {
  std::array<double, datagen::kPoints> x = datagen::ramanShift();
  for (double& v : x) v -= shift;  // a band at c shows at c + shift
  return x;
}

// The largest band of a spectrum of bands on a smooth floor: its height above the floor.
inline double largestBand(const std::vector<double>& bandsOnly) {
  const auto [low, high] = std::minmax_element(bandsOnly.begin() + 150, bandsOnly.end());
  return *high - *low;
}

// Pure bands (no slide, no fluorescence) of a list of groups with their amounts, on axis x.
inline std::vector<double> bandsOf(const std::array<double, datagen::kPoints>& x, const std::vector<datagen::Band>& bands,
                                   double scale) {
  std::vector<double> y(datagen::kPoints, 0.0);
  datagen::addGroup(y, x, bands, scale);
  return y;
}

// A cell of type t, its bands and the rest (slide and fluorescence) apart.
struct Parts {
  std::vector<double> bands, floor;
};

inline Parts cellParts(const datagen::CellType& type, double shift, Draw& draw) {
  const auto x = axisShiftedBy(shift);
  datagen::CellType dark = type;
  dark.fluorescence = 0;
  const std::uint64_t seed = draw.random().next();
  datagen::Random a(seed), b(seed);
  Parts p;
  p.bands = datagen::cellSignal(x, dark, a);       // bands and the slide
  const std::vector<double> all = datagen::cellSignal(x, type, b);
  p.floor.resize(all.size());
  for (std::size_t i = 0; i < all.size(); ++i) p.floor[i] = all[i] - p.bands[i];
  return p;
}

// A particle that is no cell: bands of its own at 2500 to 6000 counts on the slide, over a
// fluorescence of about `fluorescence` counts that falls (or, for a negative `slope`, rises) by
// `slope` of itself from 1500 to 3000 cm-1.
inline Parts particleParts(const std::vector<datagen::Band>& bands, double fluorescence, double slope, double shift,
                           Draw& draw) {
  const auto x = axisShiftedBy(shift);
  Parts p;
  p.bands = bandsOf(x, bands, draw.uniform(2500, 6000));
  p.floor = datagen::substrateSignal(x, draw.random(), 0.35);
  const double level = fluorescence * draw.uniform(0.5, 1.5);
  for (std::size_t i = 0; i < p.floor.size(); ++i) p.floor[i] += level * (1 - slope * (x[i] - 1500) / 1500);
  return p;
}

// A cell of a library type drawn at random, shifted by `shift`, with the bands `extra` added at
// `low` to `high` times its type's band scale: a library cell with something of its own.
inline Parts libraryCellWith(const std::vector<datagen::Band>& extra, double low, double high, double shift, Draw& draw) {
  const datagen::CellType& like = datagen::kTypes[static_cast<std::size_t>(draw.integer(0, datagen::kCellTypes - 1))];
  Parts p = cellParts(like, shift, draw);
  const std::vector<double> more = bandsOf(axisShiftedBy(shift), extra, like.bandScale * draw.uniform(low, high));
  for (std::size_t i = 0; i < more.size(); ++i) p.bands[i] += more[i];
  return p;
}

inline void addFluorescence(Parts& p, Measurement::Fluorescence kind, Draw& draw) {
  if (kind == Measurement::Fluorescence::kNone) return;
  const auto x = datagen::ramanShift();
  const double band = largestBand(p.bands);
  // A hump of sigma about 200 cm^-1 at 10 times the largest band, or an exponential at 40 times.
  const bool hump = kind == Measurement::Fluorescence::kHump;
  const double centre = draw.uniform(600, 2600), sigma = draw.uniform(170, 230), decay = draw.uniform(300, 900);
  for (std::size_t k = 0; k < p.floor.size(); ++k)
    p.floor[k] += hump ? 10 * band * std::exp(-0.5 * (x[k] - centre) * (x[k] - centre) / (sigma * sigma))
                       : 40 * band * std::exp(-(x[k] - x[0]) / decay);
}

// The measured spectrum of `p` under `m`.
inline Spectrum measure(const Parts& p, const Measurement& m, Draw& draw) {
  const auto ccd = datagen::ramanShift();
  std::vector<double> y(datagen::kPoints);
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = p.bands[i] + p.floor[i];
  const double band = largestBand(p.bands);
  if (m.peakSnr > 0) {
    // Shot noise: variance proportional to the counts, scaled so that the largest band stands
    // peakSnr times the noise above its own floor.
    const std::size_t top = static_cast<std::size_t>(
        std::max_element(p.bands.begin() + 150, p.bands.end()) - p.bands.begin());
    const double gain = band * band / (m.peakSnr * m.peakSnr * std::max(y[top], 1.0));
    for (double& v : y) v += std::sqrt(gain * std::max(v, 0.0)) * draw.normal();
  } else {
    datagen::finish(y, draw.random());
  }
  const int rays = m.maxRays > 0 ? draw.integer(m.minRays, m.maxRays) : 0;
  for (int r = 0; r < rays; ++r) {
    const int at = draw.integer(20, datagen::kPoints - 24);
    const double height = draw.uniform(2, m.rayHeight) * band;
    y[static_cast<std::size_t>(at)] += height;
    y[static_cast<std::size_t>(at + 1)] += height / 2;
    y[static_cast<std::size_t>(at + 2)] += height / 4;
  }
  Spectrum s;
  if (m.axis == Measurement::Axis::kOwn) {
    s.x.assign(ccd.begin(), ccd.end());
    s.y = y;
  } else {
    const bool fingerprint = m.axis == Measurement::Axis::kFingerprint;
    const int n = fingerprint ? 1024 : 2000;
    const double from = fingerprint ? 400 : 150, to = fingerprint ? 1800 : 3000;
    for (int i = 0; i < n; ++i) {
      const double at = from + (to - from) * i / (n - 1);
      const auto upper = static_cast<std::size_t>(std::lower_bound(ccd.begin(), ccd.end(), at) - ccd.begin());
      const double share = (at - ccd[upper - 1]) / (ccd[upper] - ccd[upper - 1]);
      s.x.push_back(at);
      s.y.push_back(y[upper - 1] + share * (y[upper] - y[upper - 1]));
    }
  }
  if (m.descending) {
    std::reverse(s.x.begin(), s.x.end());
    std::reverse(s.y.begin(), s.y.end());
  }
  return s;
}

// Kinds the library lacks.
enum class Unknown { kPolystyreneBead, kBandlessDebris, kCellWithBandsOfItsOwn, kNovelComposition, kRandomBands };
inline const char* unknownName(Unknown u) {
  switch (u) {
    case Unknown::kPolystyreneBead: return "polystyrene bead";
    case Unknown::kBandlessDebris: return "fluorescent debris, no bands";
    case Unknown::kCellWithBandsOfItsOwn: return "cell with bands of its own";
    case Unknown::kNovelComposition: return "cell of another composition";
    case Unknown::kRandomBands: return "particle of random bands";
  }
  return "";
}

// Polystyrene (ASTM E1840 reference shifts), heights relative to the 1001 band.
inline const std::vector<datagen::Band> kPolystyrene = {
    {621, 8, 0.12}, {795, 10, 0.05}, {1001, 6, 1.0}, {1031, 8, 0.28}, {1155, 10, 0.10}, {1450, 15, 0.12},
    {1583, 10, 0.12}, {1602, 10, 0.30}, {2852, 20, 0.08}, {2904, 20, 0.30}, {3054, 15, 0.85}};

inline std::vector<datagen::Band> randomBands(Draw& draw, int count, double from, double to) {
  std::vector<datagen::Band> bands;
  for (int b = 0; b < count; ++b) bands.push_back({draw.uniform(from, to), draw.uniform(8, 35), draw.uniform(0.2, 1.0)});
  return bands;
}

inline Parts unknownParts(Unknown kind, double shift, Draw& draw) {
  const auto x = axisShiftedBy(shift);
  const datagen::CellType& like = datagen::kTypes[static_cast<std::size_t>(draw.integer(0, datagen::kCellTypes - 1))];
  Parts p;
  switch (kind) {
    case Unknown::kPolystyreneBead: {
      p.bands = bandsOf(x, kPolystyrene, draw.uniform(3000, 6000));
      p.floor = datagen::substrateSignal(x, draw.random(), 0.35);
      for (double& v : p.floor) v += draw.uniform(200, 800);
      return p;
    }
    case Unknown::kBandlessDebris: {
      datagen::CellType none = like;
      none.amount = {};
      p = cellParts(none, shift, draw);
      for (double& v : p.floor) v *= draw.uniform(0.5, 3);
      return p;
    }
    case Unknown::kCellWithBandsOfItsOwn: {
      p = cellParts(like, shift, draw);
      const double scale = like.bandScale * draw.uniform(0.5, 1.2);
      const std::vector<double> own = bandsOf(x, randomBands(draw, draw.integer(3, 6), 500, 1750), scale);
      for (std::size_t i = 0; i < own.size(); ++i) p.bands[i] += own[i];
      return p;
    }
    case Unknown::kNovelComposition: {
      datagen::CellType novel = like;
      for (double& a : novel.amount) a = draw.uniform(0, 1) < 0.5 ? 0 : draw.uniform(0.2, 2.5);
      novel.amount[0] = draw.uniform(0.3, 1.5);  // every cell holds protein
      return cellParts(novel, shift, draw);
    }
    case Unknown::kRandomBands: {
      p.bands = bandsOf(x, randomBands(draw, draw.integer(4, 12), 400, 3100), draw.uniform(2000, 6000));
      p.floor = datagen::substrateSignal(x, draw.random(), 0.35);
      return p;
    }
  }
  return p;
}

}  // namespace openworld
