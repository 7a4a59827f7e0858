#include "identification/svm_method.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "identification/library_version.h"
#include "identification/model_cache.h"
#include "identification/spectra_cache.h"
#include "identification/svm_classifier.h"

namespace identification {

namespace {

const MethodInfo kInfo{"SVM", "svm",
                       "the most probable name by an SVM trained on the library's names, the ID of its stored "
                       "spectrum nearest the test spectrum, and the probability (three decimals); \"no match\" with "
                       "no ID under CELVANE_SVM_MIN_PROBABILITY (default 0.5)",
                       "probability", "Prompt: No SVM identification.", ProgressKind::kNone,
                       /*comparesIndexByIndex=*/ true};

// The stored spectrum text of the row `match` names: the first row with its ID whose text is the
// one the model was trained on. Empty when that row is gone.
std::string nearestRamanText(platform::Connection& db, const ClassMatch& match) {
  platform::Result rows;
  if (!db.query("select Raman from data where ID = ?", {match.id}, &rows).ok()) return {};
  while (rows.next()) {
    std::string text = rows.takeText(0);
    if (textDigest(text) == match.ramanDigest) return text;
  }
  return {};
}

// The points of the stored spectrum `match` names: from the cache of parsed spectra when it is of
// the library as it is now and holds that record once (no reading of the table), else from its
// text in the table.
std::optional<Identification::Points> nearestPoints(platform::Connection& db, const ClassMatch& match) {
  if (auto cache = SpectraCache::open(ModelCache::libraryCachePath(db.properties(), ".spectra"))) {
    LibraryVersion version = (*cache)->version();
    bool current = false, refreshed = false;
    if (stillCurrent(db, &version, &current, &refreshed).ok() && current) {
      if (const std::optional<std::size_t> row = (*cache)->findRecord(match.id, match.image, match.rpath)) {
        Identification::Points points{std::vector<double>(kComparedPoints), std::vector<double>(kComparedPoints)};
        if ((*cache)->row(*row, nullptr, points.x.data(), points.y.data()).ok()) return points;
      }
    }
  }
  std::string raman = nearestRamanText(db, match);
  if (raman.empty()) return std::nullopt;
  return pointsOfText(raman);
}

}  // namespace

double minimumProbabilitySetting() {
  const char* text = std::getenv(kMinimumProbabilityVariable);
  if (!text || !*text) return kDefaultMinimumProbability;
  // from_chars, not strtod: "0.7" means the same whatever the desktop's locale.
  const char* end = text + std::strlen(text);
  double value = 0;
  const auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc() || stop != end || !(value >= 0 && value <= 1)) return kDefaultMinimumProbability;
  return value;
}

std::unique_ptr<Classifier> makeSvmClassifier() { return std::make_unique<SvmClassifier>(); }

SvmMethod::SvmMethod() : cache_(makeSvmClassifier) {}

const MethodInfo& SvmMethod::info() const { return kInfo; }

celvane::Expected<Identification> SvmMethod::identify(platform::Connection& db, const TestSpectrum& test,
                                                      Progress* /*progress*/) {
  const double minimumProbability = minimumProbabilitySetting();
  if (celvane::Status s = cache_.ensure(db); !s.ok()) return s;
  celvane::Expected<std::vector<ClassMatch>> classes = cache_.model().classify(test.intensities.data());
  if (!classes) return classes.status();
  if (classes->size() > kShownClasses) classes->resize(kShownClasses);

  Identification result;
  result.decimals = 3;
  const ClassMatch& best = classes->front();
  // Too unlikely to name the spectrum: the classes still follow, for a look.
  if (best.probability < minimumProbability) result.rows.push_back({"", kNoMatch, best.probability});
  for (const ClassMatch& match : *classes) result.rows.push_back({match.id, match.name, match.probability});
  result.shown = nearestPoints(db, best);
  result.shownRpath = best.rpath;
  result.shownImage = best.image;
  if (!cache_.writeProblem().empty()) result.note = cache_.writeProblem();
  return result;
}

}  // namespace identification
