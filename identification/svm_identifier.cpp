/*
 * Finds the library classes a test spectrum most likely belongs to. An identification first
 * settles the model: the one in memory if its path and fingerprint still match, else the cache
 * file, else a training whose result is then saved. Only after that is the spectrum classified,
 * the list cut and the best class's stored text fetched. Without a model, or with an unusable
 * spectrum, the result carries only a message.
 */
#include "identification/svm_identifier.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace identification {

namespace {

std::string safeFileName(const std::string& text) {
  std::string name;
  // A sign such as '/' or a space becomes '_', so "lab/db 1" gives "lab_db_1" and adds no folder
  // level. The cast is needed because isalnum is undefined for a negative char.
  for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ? c : '_';
  return name;
}

std::string userCacheFolder() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::string(xdg) + "/celvane";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.cache/celvane";
}

// The stored spectrum text of the row `match` names: the first row with its ID whose text is the
// one the model was trained on.
std::string nearestRamanText(platform::Connection& db, const ClassMatch& match) {
  platform::Result rows;
  // A failed query gives the same empty text as a missing row, so it does not undo the
  // identification.
  if (!db.query("select Raman from data where ID = ?", {match.id}, &rows).ok()) return {};
  while (rows.next()) {
    std::string text = rows.takeText(0);
    if (textDigest(text) == match.ramanDigest) return text;
  }
  return {};
}

}  // namespace

double minimumProbabilitySetting() {
  const char* text = std::getenv(kMinimumProbabilityVariable);
  if (!text || !*text) return kDefaultMinimumProbability;
  // from_chars, not strtod: "0.7" means the same whatever the desktop's locale.
  const char* end = text + std::strlen(text);
  double value = 0;
  const auto [stop, error] = std::from_chars(text, end, value);
  // The whole text must be a number: "0.7x" stops early and gives the default. The range test is
  // negated so that "nan", which from_chars accepts, fails too.
  if (error != std::errc() || stop != end || !(value >= 0 && value <= 1)) return kDefaultMinimumProbability;
  return value;
}

std::string SvmIdentifier::cachePath(const platform::DataSourceProperties& source) {
  if (!source.databaseFile.empty()) return source.databaseFile + ".svm-model";
  return userCacheFolder() + "/" + safeFileName(source.dataSource + "-" + source.database) + ".svm-model";
}

bool SvmIdentifier::ensureModel(platform::Connection& db, std::string* message) {
  LibraryFingerprint now;
  if (platform::Status s = readFingerprint(db, &now); !s.ok()) return *message = s.message(), false;
  const std::string path = cachePath(db.properties());

  if (model_.trained() && modelPath_ == path && model_.fingerprint() == now) {
    lastSource_ = ModelSource::kMemory;
    return true;
  }
  modelPath_ = path;
  if (model_.load(path) && model_.fingerprint() == now) {
    lastSource_ = ModelSource::kCacheFile;
    return true;
  }
  const SvmLibraryModel::TrainResult trained = model_.train(db);
  if (trained.outcome != SvmLibraryModel::Outcome::kTrained) {
    lastSource_ = ModelSource::kNone;
    return *message = trained.message, false;
  }
  lastSource_ = ModelSource::kTrained;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  model_.save(path);
  return true;
}

SvmIdentification SvmIdentifier::identify(platform::Connection& db, const double* test, double minimumProbability) {
  SvmIdentification result;
  if (!ensureModel(db, &result.message)) return result;
  std::vector<ClassMatch> classes = model_.classify(test);
  if (classes.empty()) {
    result.message = "The test spectrum holds values that are not numbers.";
    return result;
  }
  if (classes.size() > kShownClasses) classes.resize(kShownClasses);
  result.ok = true;
  // classify() sorts by falling probability, so the first class is the best. The comparison is
  // strict: 0.5 against a threshold of 0.5 is still a match.
  result.noMatch = classes.front().probability < minimumProbability;
  result.nearestRaman = nearestRamanText(db, classes.front());
  result.classes = std::move(classes);
  return result;
}

}  // namespace identification
