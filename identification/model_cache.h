#pragma once
// The trained model of a library, kept in memory and in a cache file so that a library is
// trained once: each use asks the data source whether the library changed since the model was
// trained (library_version.h: its own change markers, or a digest the server computes, never a
// reading of the library), and the model is reused while it did not, read from the cache file
// when the one in memory is not the library's, and trained anew (and the file replaced)
// otherwise. It works with any Classifier.
//
// The cache file: for a data source on a database file (SQLite) it lies beside that file, named
// after it with ".svm-model" added; for a database server it lies in the user's cache folder,
// $XDG_CACHE_HOME/celvane (~/.cache/celvane), named after the data source and the database. It
// holds the library's version, then kModelFileMagic, the model's binary form (LibraryModel::write)
// and an XXH3 digest of everything from the magic on. It is written through replaceFile (safe_file.h): never half, never
// through a link. It is read as outside input: a file larger than the library can need is refused
// unread, and a damaged, foreign or stale one counts as no cache.

#include <memory>
#include <string>
#include <string_view>

#include "formats/status.h"
#include "identification/library_model.h"
#include "identification/library_version.h"
#include "platform/odbc/odbc.h"

namespace identification {

// Changes whenever the preprocessing, the reduction or the file layout change, so that a model
// cached by another version is trained again rather than misread.
inline constexpr std::string_view kModelFileMagic = "celvane-library-model 2\n";

// The bytes of a cache file for `model`.
std::string modelFileBytes(const LibraryModel& model);
// Reads the bytes of a cache file into `model` for the library `library`: the digest, the magic
// and then LibraryModel::read. Any fault leaves `model` untrained and says what it was.
celvane::Status readModelFileBytes(std::string_view bytes, const LibraryFingerprint& library, LibraryModel* model);
// The most bytes a cache file for `library` can hold.
std::uint64_t maxModelFileBytes(const LibraryModel& model, const LibraryFingerprint& library);

// Where the last model came from.
enum class ModelSource { kNone, kMemory, kCacheFile, kTrained };

class ModelCache {
 public:
  explicit ModelCache(LibraryModel::ClassifierFactory makeClassifier);

  // Makes model() the model of the library on `db` as it is now. A failure (the data source's
  // text, a library that cannot be trained) leaves no model. A cache file that could not be
  // written costs only a training at the next start: writeProblem() then says why.
  celvane::Status ensure(platform::Connection& db);
  const LibraryModel& model() const { return *model_; }

  ModelSource lastSource() const { return lastSource_; }
  // Why the cache file could not be written when the last ensure() trained; empty otherwise.
  const std::string& writeProblem() const { return writeProblem_; }

  // The cache file for the data source `source`.
  static std::string cachePath(const platform::DataSourceProperties& source);
  // The file of the library's caches with `extension` (".svm-model", ".spectra"): beside the
  // database file, or in the user's cache folder for a server.
  static std::string libraryCachePath(const platform::DataSourceProperties& source, const std::string& extension);
  // Reads the cache file `path` into `model` and the version it was trained for into `version`,
  // every count bounded by `library` (its rows, names and record bytes at most), refusing the
  // file unread when it is larger than such a model can be.
  static celvane::Status readFile(const std::string& path, const LibraryFingerprint& library, LibraryModel* model,
                                  LibraryVersion* version);
  // The most bytes a cache file for `library` can hold: the model's and its version's.
  static std::uint64_t maxFileBytes(const LibraryModel& model, const LibraryFingerprint& library);

 private:
  // Replaces the cache file with model_ and version_; a failure goes to writeProblem_.
  void writeFile();

  LibraryModel::ClassifierFactory makeClassifier_;
  std::unique_ptr<LibraryModel> model_;
  LibraryVersion version_;  // of the library model_ was trained on; unknown: not to be reused
  std::string modelPath_;   // the cache file model_ belongs to
  ModelSource lastSource_ = ModelSource::kNone;
  std::string writeProblem_;
};

}  // namespace identification
