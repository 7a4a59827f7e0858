#pragma once
// The "SVM" identification of a test spectrum against the library on a connection, shared by the
// main window and the batch command: the library's model is trained once and kept, in memory and
// in a cache file, together with the library's fingerprint (library_fingerprint.h). Each
// identification reads the fingerprint again; the model is reused while it matches and trained
// anew once the library changed.
//
// The cache file: for a data source on a database file (SQLite) it lies beside that file, named
// after it with ".svm-model" added; for a database server it lies in the user's cache folder,
// $XDG_CACHE_HOME/celvane (~/.cache/celvane), named after the data source and the database. A
// cache that cannot be written only costs a training at the next start.

#include <string>
#include <vector>

#include "identification/svm_library_model.h"
#include "platform/odbc/odbc.h"

namespace identification {

// The probability under which the best class is not taken as the test spectrum's name: the
// environment variable CELVANE_SVM_MIN_PROBABILITY (a number from 0 to 1), else this default.
inline constexpr double kDefaultMinimumProbability = 0.5;
inline constexpr const char* kMinimumProbabilityVariable = "CELVANE_SVM_MIN_PROBABILITY";
double minimumProbabilitySetting();

// What the window shows for "no match" in place of a class.
inline constexpr const char* kNoMatch = "no match";

// Where the model came from for the last identification.
enum class ModelSource { kNone, kMemory, kCacheFile, kTrained };

struct SvmIdentification {
  bool ok = false;
  // Why there is no result, for the user: a database error (the data source's text), a library
  // that cannot be trained, an unusable test spectrum.
  std::string message;
  // Up to three classes, most probable first, each with its nearest stored spectrum.
  std::vector<ClassMatch> classes;
  // The best class's probability is under the threshold.
  bool noMatch = false;
  // The Raman text of the first class's nearest stored spectrum (empty if that row is gone).
  std::string nearestRaman;
};

class SvmIdentifier {
 public:
  // Results shown at most.
  static constexpr std::size_t kShownClasses = 3;

  // Identifies the first kComparedPoints intensities of `test` against the library on `db`,
  // which must be open and is not used by anything else meanwhile. `minimumProbability` decides
  // noMatch.
  SvmIdentification identify(platform::Connection& db, const double* test, double minimumProbability);

  ModelSource lastSource() const { return lastSource_; }
  // The cache file for the data source `source`.
  static std::string cachePath(const platform::DataSourceProperties& source);

 private:
  // Makes model_ the model of the library on `db`; false with `*message` set when it cannot.
  bool ensureModel(platform::Connection& db, std::string* message);

  SvmLibraryModel model_;
  std::string modelPath_;  // the cache file model_ belongs to
  ModelSource lastSource_ = ModelSource::kNone;
};

}  // namespace identification
