/*
 * Turns a correlation search over the held library into the rows, note and drawn spectrum of an
 * Identification. identify makes sure the library is held, feeds its rows one by one to
 * correlationSearch, and puts a row for the verdict or a mixture, if there is one, above the hits.
 */
#include "identification/correlation_method.h"

#include "identification/correlation_search.h"
#include "identification/open_set_result.h"

namespace identification {

namespace {

const MethodInfo kInfo{"Correlation", "correlation",
                       "the stored spectra most like the test spectrum by Pearson's r of both preprocessed over "
                       "their common range, as the hit quality index 100 r^2 (two decimals); \"no match (farther "
                       "from the library than 99 % of its own spectra)\" without an ID when it is none of the "
                       "library's",
                       "HQI", "Prompt: No correlation identification.", ProgressKind::kNone,
                       /*comparesIndexByIndex=*/ false};

}  // namespace

CorrelationMethod::CorrelationMethod(std::shared_ptr<HeldOpenSetLibrary> held) : held_(std::move(held)) {}

const MethodInfo& CorrelationMethod::info() const { return kInfo; }

celvane::Expected<Identification> CorrelationMethod::identify(platform::Connection& db, const TestSpectrum& test,
                                                              Progress* /*progress*/) {
  if (test.x.empty()) return celvane::Status::error("No test spectrum has been read.");
  if (celvane::Status s = held_->ensure(db); !s.ok()) return s;
  const OpenSetLibrary& library = held_->library();
  // Lives outside the lambda and is captured by reference, so each call hands over the following
  // row and the search ends after the last.
  std::size_t next = 0;
  const CorrelationResult found = correlationSearch(
      library, test.x, test.y,
      [&](LibrarySpectrum* out) {
        if (next >= library.rows().size()) return false;
        const LibrarySpectrum& row = library.rows()[next++];
        *out = row;
        // The search resamples every spectrum from its own x, so the copy is given the library's
        // grid as its axis.
        out->x = library.grid().x;
        return true;
      },
      kShownHits);

  if (!found.verdict.compared) return uncomparedResult(found.verdict, 2);
  Identification result;
  result.decimals = 2;
  // Hits come sorted, so the front one is the best; 0 stands in when no stored spectrum could be
  // compared.
  const double best = found.hits.empty() ? 0 : found.hits.front().hqi();
  if (found.verdict.noMatch())
    result.rows.push_back({"", kFartherThanTheLibrary, best});
  else if (found.mixture())
    result.rows.push_back({"", mixtureRowName(found.mixtureOf[0], found.mixtureOf[1]), best});
  for (const CorrelationHit& hit : found.hits) result.rows.push_back({hit.record.id, hit.record.name, hit.hqi()});
  // The search empties x and y of the records it keeps, so the hit itself has no spectrum to draw.
  if (!found.hits.empty()) showStoredRecord(db, found.hits.front().record, &result);
  result.note = libraryNote(*held_);
  return result;
}

}  // namespace identification
