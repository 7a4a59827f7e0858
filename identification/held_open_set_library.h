#pragma once
// The open-set library (open_set_library.h) of the table `data` on a connection, kept between
// identifications in memory and in a cache file (open_set_cache.h), so that a library is trained
// once, for both methods that search it and for every process: each use asks the data source
// whether the library changed since it was trained (library_version.h: its own change markers,
// or a digest the server computes, never a reading of the library), and the library is kept
// while it did not, read from the cache file when the one in memory is not the library's, and
// trained anew (and the file replaced) otherwise. A library the data source cannot vouch for
// (its state unknown, or changed while it was read) is used once and trained again next time.

#include <functional>
#include <string>
#include <utility>

#include "formats/status.h"
#include "identification/library_version.h"
#include "identification/open_set_library.h"
#include "platform/odbc/odbc.h"

namespace identification {

// Where the library of the last ensure() came from.
enum class LibraryOrigin { kNone, kMemory, kCacheFile, kTrained };

class HeldOpenSetLibrary {
 public:
  // Makes library() the library of the table on `db` as it is now. A failure (the data source's
  // text, a library that cannot be trained) leaves none. A cache file that could not be written
  // costs only a training in the next process: writeProblem() then says why.
  celvane::Status ensure(platform::Connection& db);
  const OpenSetLibrary& library() const { return library_; }

  LibraryOrigin lastSource() const { return lastSource_; }
  // Why the cache file could not be written when the last ensure() trained; empty otherwise.
  const std::string& writeProblem() const { return writeProblem_; }

  // Runs `hook` between the two passes of every training (stored_training_rows.h), where a
  // test changes the table.
  void runBetweenPasses(std::function<void()> hook) { betweenPasses_ = std::move(hook); }

  // The cache file of the data source `source`.
  static std::string cachePath(const platform::DataSourceProperties& source);

 private:
  // Replaces the cache file with library_ and version_; a failure goes to writeProblem_.
  void writeFile();
  celvane::Status train(platform::Connection& db);

  OpenSetLibrary library_;
  LibraryVersion version_;  // of the table library_ was trained on; unknown: not to be kept
  std::string path_;        // the cache file library_ belongs to
  LibraryOrigin lastSource_ = LibraryOrigin::kNone;
  std::string writeProblem_;
  std::function<void()> betweenPasses_;
};

// The stored spectrum text of the training row `row` on `db` (by its rowid where it has one, else
// the first row of its ID); empty when the row is gone.
std::string storedRamanText(platform::Connection& db, const LibrarySpectrum& row);

}  // namespace identification
