/*
 * Ranks stored spectra by Pearson's r against the test spectrum as the library has placed it.
 * correlationSearch places the test first, then pulls spectra from the source in chunks, scores
 * each chunk in parallel and merges the scores serially into a short sorted list. The verdict's
 * first and last grid points bound the comparison for both sides.
 */
#include "identification/correlation_search.h"

#include <algorithm>
#include <cmath>

#include "identification/parallel_for.h"
#include "identification/spectral_axis.h"

namespace identification {

namespace {

constexpr std::size_t kChunk = 256;  // stored spectra prepared side by side

}  // namespace

double pearson(std::span<const double> a, std::span<const double> b, std::span<const unsigned char> use) {
  double n = 0, sa = 0, sb = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (use[i]) n += 1, sa += a[i], sb += b[i];
  if (n < 2) return 0;
  // The means come from the used points alone, hence two passes. For a = 1, 2, 3 and b = 2, 4, 6
  // they are 2 and 4, the sums ab = 4, aa = 2, bb = 8, and r = 4 / sqrt(16) = 1.
  const double ma = sa / n, mb = sb / n;
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (use[i]) {
      const double da = a[i] - ma, db = b[i] - mb;
      ab += da * db, aa += da * da, bb += db * db;
    }
  // A NaN sum fails these tests too and gives 0, so no NaN reaches the ordering of the hits.
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

CorrelationResult correlationSearch(const OpenSetLibrary& library, std::span<const double> x, std::span<const double> y,
                                    const LibrarySource& stored, std::size_t best) {
  CorrelationResult result;
  result.verdict = library.place(x, y);
  if (!result.verdict.compared || !result.verdict.placement.placed) return result;
  const ComparisonGrid& grid = library.grid();
  const std::vector<double>& test = result.verdict.placement.vector;
  std::vector<unsigned char> use(grid.compared.size(), 0);
  for (int i = result.verdict.first; i <= result.verdict.last; ++i) use[static_cast<std::size_t>(i)] = grid.compared[static_cast<std::size_t>(i)];

  const bool wholeGrid = library.placedOnWholeGrid(result.verdict);
  std::vector<LibrarySpectrum> chunk(kChunk);
  std::vector<double> r(kChunk);
  // char rather than bool: elements of a vector<bool> share bytes, and threads writing
  // neighbouring ones would race.
  std::vector<char> usable(kChunk);
  // A partly filled last chunk is still scored before the loop ends: 600 spectra go through as
  // 256, 256 and 88.
  for (bool more = true; more;) {
    std::size_t filled = 0;
    while (filled < kChunk && (more = stored(&chunk[filled]))) ++filled;
    parallelFor(filled, [&](std::size_t i) {
      const Resampled onGrid = resampleOnto(chunk[i].x, chunk[i].y, grid.x);
      // A spectrum must cover the whole range of the verdict; with a range of 10 to 90, one that
      // starts at 20 is counted as uncompared.
      usable[i] = onGrid.first <= result.verdict.first && onGrid.last >= result.verdict.last;
      if (!usable[i]) return;
      // A training row of the library brings its vector in the space of the whole grid.
      std::vector<double> prepared;
      const std::vector<double>* v = &chunk[i].vector;
      if (!wholeGrid || v->empty()) {
        prepared = library.storedVector(result.verdict, onGrid.y);
        v = &prepared;
      }
      usable[i] = !v->empty();
      if (usable[i]) r[i] = pearson(test, *v, use);
    });
    // Merging in source order on one thread keeps the result, ties included, independent of thread
    // timing.
    for (std::size_t i = 0; i < filled; ++i) {
      if (!usable[i]) {
        ++result.uncompared;
        continue;
      }
      ++result.compared;
      // Kept best first; on equal r the row met first stays ahead.
      const auto at = std::find_if(result.hits.begin(), result.hits.end(), [&](const CorrelationHit& h) { return r[i] > h.r; });
      // The order is by r, not HQI, as squaring loses the sign: r = 0.3 (HQI 9) ranks above r =
      // -0.5 (HQI 25).
      if (result.hits.size() >= best && at == result.hits.end()) continue;
      CorrelationHit hit;
      hit.record = std::move(chunk[i]);
      hit.record.x.clear();
      hit.record.y.clear();
      hit.record.vector.clear();
      hit.r = r[i];
      result.hits.insert(at, std::move(hit));
      if (result.hits.size() > best) result.hits.pop_back();
    }
  }
  // The mixture flag, over the two best classes among the hits.
  if (!result.verdict.noMatch() && !result.hits.empty()) {
    const std::string& first = result.hits.front().record.name;
    // As the hits are sorted, the first with another name is the best of the second class; if all
    // share one name, no mixture is considered.
    const auto second = std::find_if(result.hits.begin(), result.hits.end(),
                                     [&](const CorrelationHit& h) { return h.record.name != first; });
    const auto& classes = library.classes();
    auto indexOf = [&](const std::string& name) {
      for (std::size_t c = 0; c < classes.size(); ++c)
        if (classes[c].name == name) return static_cast<int>(c);
      return -1;
    };
    if (second != result.hits.end() &&
        library.looksLikeMixture(result.verdict, indexOf(first), indexOf(second->record.name))) {
      result.mixtureOf[0] = first;
      result.mixtureOf[1] = second->record.name;
    }
  }
  return result;
}

}  // namespace identification
