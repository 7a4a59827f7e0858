#include "identification/held_open_set_library.h"

#include <charconv>
#include <cstdint>
#include <filesystem>

#include "identification/library_cache_files.h"
#include "identification/open_set_cache.h"
#include "identification/safe_file.h"
#include "identification/stored_training_rows.h"

namespace identification {

std::string HeldOpenSetLibrary::cachePath(const platform::DataSourceProperties& source) {
  return libraryCachePath(source, kOpenSetCacheExtension);
}

celvane::Status HeldOpenSetLibrary::ensure(platform::Connection& db) {
  writeProblem_.clear();
  const std::string path = cachePath(db.properties());
  bool current = false, refreshed = false;
  // The library in memory, while the data source says its table has not changed.
  if (library_.trained() && path_ == path) {
    if (platform::Status s = stillCurrent(db, &version_, &current, &refreshed); !s.ok()) return platform::toStatus(s);
    if (current) {
      if (refreshed) writeFile();
      lastSource_ = LibraryOrigin::kMemory;
      return {};
    }
  }
  path_ = path;
  // The cache file, likewise: asked by its head, read whole only when current.
  if (std::filesystem::exists(path)) {
    celvane::Expected<LibraryBounds> bounds = libraryBounds(db, kMaxCachedGridPoints);
    if (!bounds) return bounds.status();
    if (celvane::Expected<LibraryVersion> version = readOpenSetCacheVersion(path, *bounds)) {
      if (platform::Status s = stillCurrent(db, &*version, &current, &refreshed); !s.ok()) return platform::toStatus(s);
      LibraryVersion read;
      // The file read whole must be the one its head was (another process may replace it).
      if (current && readOpenSetCache(path, *bounds, &library_, &read).ok() &&
          (read == *version || (refreshed && read.digest == version->digest))) {
        version_ = std::move(*version);
        if (refreshed) writeFile();
        lastSource_ = LibraryOrigin::kCacheFile;
        return {};
      }
    }
  }
  return train(db);
}

celvane::Status HeldOpenSetLibrary::train(platform::Connection& db) {
  library_.clear();
  version_ = {};
  lastSource_ = LibraryOrigin::kNone;
  // The table's marker taken before its first pass.
  platform::TableMarker before;
  if (platform::Status s = versionBefore(db, &before); !s.ok()) return platform::toStatus(s);
  // The chosen rows alone read (stored_training_rows.h), their texts parsed on every core.
  TrainingSet set;
  if (platform::Status s = readTrainingSet(db, kTrainingRowsPerClass, &set, betweenPasses_); !s.ok())
    return platform::toStatus(s);
  celvane::Status trained = library_.train(std::move(set));
  if (!trained.ok()) return trained;
  lastSource_ = LibraryOrigin::kTrained;
  bool sealed = false;
  // A table that changed while it was read (between the passes too), or one the data source
  // cannot vouch for, is trained again next time: its library is used once and not kept.
  if (platform::Status s = sealVersion(db, before, &version_, &sealed); !s.ok() || !sealed) {
    version_ = {};
    return {};
  }
  writeFile();
  return {};
}

void HeldOpenSetLibrary::writeFile() {
  if (library_.shape().gridPoints > kMaxCachedGridPoints) return;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ignored);
  if (celvane::Status s = replaceFile(path_, openSetCacheBytes(library_, version_)); !s.ok()) writeProblem_ = s.message();
}

std::string storedRamanText(platform::Connection& db, const LibrarySpectrum& row) {
  const std::string& rowIdColumn = db.properties().rowIdColumn;
  std::int64_t rowId = 0;
  const char* end = row.rowId.data() + row.rowId.size();
  const bool byRowId = !rowIdColumn.empty() && !row.rowId.empty() &&
                       std::from_chars(row.rowId.data(), end, rowId).ptr == end;
  platform::Result rows;
  const std::string sql = "select Raman from data where " + (byRowId ? rowIdColumn : std::string("ID")) + " = ?";
  if (!db.query(sql, {byRowId ? platform::Value(static_cast<long long>(rowId)) : platform::Value(row.id)}, &rows).ok() ||
      !rows.next())
    return {};
  return rows.takeText(0);
}

}  // namespace identification
