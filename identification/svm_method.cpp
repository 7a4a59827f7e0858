/*
 * Turns an SVM's class probabilities for a test spectrum into the rows shown to the user.
 * identify() first makes the held library ready, places the spectrum in it once, and derives the
 * probabilities, the nearest training rows and the refusals from that one verdict. A spectrum that
 * could not be compared or has no probabilities returns early. Otherwise at most one row without
 * an ID comes first, and the ranked classes follow even when that row refuses them.
 */
#include "identification/svm_method.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "identification/open_set_result.h"

namespace identification {

namespace {

// The texts repeat values set elsewhere: the variable's name, its default of 0.5, the three
// decimals and the "no match" wording. A change to any of these has to be made here too.
const MethodInfo kInfo{"SVM", "svm",
                       "the most probable names by an SVM trained on the library's names, each with the ID of its "
                       "stored spectrum nearest the test spectrum, and the probability (three decimals); \"no match "
                       "(farther from the library than 99 % of its own spectra)\" without an ID when it is none of "
                       "the library's, \"no match\" under CELVANE_SVM_MIN_PROBABILITY (default 0.5)",
                       "probability", "Prompt: No SVM identification.", ProgressKind::kNone,
                       /*comparesIndexByIndex=*/ false};

}  // namespace

double minimumProbabilitySetting() {
  const char* text = std::getenv(kMinimumProbabilityVariable);
  if (!text || !*text) return kDefaultMinimumProbability;
  // from_chars, not strtod: "0.7" means the same whatever the desktop's locale.
  const char* end = text + std::strlen(text);
  double value = 0;
  // The whole text must be a number: "0.7x" stops before the end and " 0.7" does not parse, so
  // both give the default. The range test is written negated so that "nan", which from_chars
  // accepts, fails it as well.
  const auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc() || stop != end || !(value >= 0 && value <= 1)) return kDefaultMinimumProbability;
  return value;
}

SvmMethod::SvmMethod(std::shared_ptr<HeldOpenSetLibrary> held) : held_(std::move(held)) {}

const MethodInfo& SvmMethod::info() const { return kInfo; }

celvane::Expected<Identification> SvmMethod::identify(platform::Connection& db, const TestSpectrum& test,
                                                      Progress* /*progress*/) {
  if (test.x.empty()) return celvane::Status::error("No test spectrum has been read.");
  const double minimumProbability = minimumProbabilitySetting();
  // Must precede held_->library(); a failure here is returned to the caller as it is.
  if (celvane::Status s = held_->ensure(db); !s.ok()) return s;
  const OpenSetLibrary& library = held_->library();
  const OpenSetVerdict verdict = library.place(test.x, test.y);
  if (!verdict.compared) return uncomparedResult(verdict, 3);

  Identification result;
  result.decimals = 3;
  result.note = libraryNote(*held_);
  const std::vector<double> p = library.probabilities(verdict);
  if (p.empty()) {
    // Placed nowhere (no signal to speak of): nothing to rank.
    result.rows.push_back({"", kFartherThanTheLibrary, 0});
    return result;
  }
  std::vector<int> ranked(p.size());
  std::iota(ranked.begin(), ranked.end(), 0);
  // The indices start in library order and the sort is stable, so equal probabilities keep that
  // order: {0.2, 0.5, 0.2} ranks as 1, 0, 2.
  std::stable_sort(ranked.begin(), ranked.end(), [&](int a, int b) { return p[a] > p[b]; });
  const double best = p[static_cast<std::size_t>(ranked.front())];
  // The first case that holds wins, so a mixture is considered only for a spectrum inside the
  // library whose best class is likely enough. With the default minimum, a best of 0.4 adds a "no
  // match" row, while exactly 0.5 passes.
  if (verdict.noMatch())
    result.rows.push_back({"", kFartherThanTheLibrary, best});
  else if (best < minimumProbability)
    result.rows.push_back({"", kNoMatch, best});
  else if (ranked.size() > 1 && library.looksLikeMixture(verdict, ranked[0], ranked[1]))
    result.rows.push_back({"", mixtureRowName(library.classes()[ranked[0]].name, library.classes()[ranked[1]].name), best});

  // Cut only now, after the cases above have used the ranking.
  if (ranked.size() > kShownClasses) ranked.resize(kShownClasses);
  for (int c : ranked) {
    // A negative index means no row was found; the class is then still listed, with an empty ID.
    const int nearest = library.nearestRow(verdict, c);
    const std::string id = nearest >= 0 ? library.rows()[static_cast<std::size_t>(nearest)].id : std::string();
    result.rows.push_back({id, library.classes()[static_cast<std::size_t>(c)].name, p[static_cast<std::size_t>(c)]});
  }
  if (const int nearest = library.nearestRow(verdict, ranked.front()); nearest >= 0)
    showStoredRecord(db, library.rows()[static_cast<std::size_t>(nearest)], &result);
  return result;
}

}  // namespace identification
