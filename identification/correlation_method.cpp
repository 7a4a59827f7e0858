#include "identification/correlation_method.h"

#include "formats/spectrum_text.h"
#include "identification/correlation_search.h"
#include "identification/nearest_spectrum.h"

namespace identification {

namespace {

const MethodInfo kInfo{"Correlation", "correlation",
                       "the stored spectra most like the test spectrum by Pearson's r of both preprocessed over "
                       "their common range, as the hit quality index 100 r^2 (two decimals); \"no match (farther "
                       "from the library than 99 % of its own spectra)\" without an ID when it is none of the "
                       "library's",
                       "HQI", "Prompt: No correlation identification.", ProgressKind::kNone,
                       /*comparesIndexByIndex=*/ false};

std::string withoutFinalStop(std::string text) {
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

const MethodInfo& CorrelationMethod::info() const { return kInfo; }

celvane::Expected<Identification> CorrelationMethod::identify(platform::Connection& db, const TestSpectrum& test,
                                                              Progress* /*progress*/) {
  if (test.x.empty()) return celvane::Status::error("No test spectrum has been read.");
  if (celvane::Status s = held_.ensure(db); !s.ok()) return s;
  const OpenSetLibrary& library = held_.library();
  std::size_t next = 0;
  const CorrelationResult found = correlationSearch(
      library, test.x, test.y,
      [&](LibrarySpectrum* out) {
        if (next >= library.rows().size()) return false;
        const LibrarySpectrum& row = library.rows()[next++];
        *out = row;
        out->x = library.grid().x;
        return true;
      },
      kShownHits);

  Identification result;
  result.decimals = 2;
  if (!found.verdict.compared) {
    result.rows.push_back({"", "no match", 0});
    result.note = withoutFinalStop(found.verdict.message);
    return result;
  }
  const double best = found.hits.empty() ? 0 : found.hits.front().hqi();
  if (found.verdict.noMatch())
    result.rows.push_back({"", kFartherThanTheLibrary, best});
  else if (found.mixture())
    result.rows.push_back({"", "possible mixture of " + found.mixtureOf[0] + " and " + found.mixtureOf[1], best});
  for (const CorrelationHit& hit : found.hits) result.rows.push_back({hit.record.id, hit.record.name, hit.hqi()});
  if (!found.hits.empty()) {
    const LibrarySpectrum& shown = found.hits.front().record;
    if (const std::string raman = storedRamanText(db, shown.id); !raman.empty()) {
      Identification::Points points{std::vector<double>(kComparedPoints), std::vector<double>(kComparedPoints)};
      readSpectrumText(raman, points.x.data(), points.y.data(), kComparedPoints);
      result.shown = std::move(points);
    }
    result.shownRpath = shown.rpath;
    result.shownImage = shown.image;
  }
  result.note = library.trainingNote();
  return result;
}

}  // namespace identification
