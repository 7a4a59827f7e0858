#include "identification/held_open_set_library.h"

#include <filesystem>

#include "formats/spectrum_text.h"
#include "identification/library_cache_files.h"
#include "identification/open_set_cache.h"
#include "identification/safe_file.h"

namespace identification {

namespace {

// The query the library is trained from: the record fields and each stored text.
constexpr const char* kLibraryQuery = "select ID, Name, Image, Rpath, Raman from data";

}  // namespace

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
  // The table's marker taken before it is read.
  platform::TableMarker before;
  if (platform::Status s = versionBefore(db, &before); !s.ok()) return platform::toStatus(s);
  platform::Result rows;
  if (platform::Status s = db.readTable(kLibraryQuery, &rows); !s.ok()) return platform::toStatus(s);
  // Each stored text whole, one point a line; a text that is not is left out of the library.
  celvane::Status trained = library_.train([&](LibrarySpectrum* out) {
    if (!rows.next()) return false;
    *out = {};
    out->id = rows.takeText(0);
    out->name = rows.takeText(1);
    out->image = rows.takeText(2);
    out->rpath = rows.takeText(3);
    celvane::Expected<SpectrumPoints> points = readSpectrumPoints(rows.takeText(4), SpectrumTextRule::kColumns);
    if (points) {
      out->x = std::move(points->x);
      out->y = std::move(points->y);
    }
    return true;
  });
  if (!rows.status().ok()) {
    library_.clear();
    return platform::toStatus(rows.status());
  }
  if (!trained.ok()) return trained;
  lastSource_ = LibraryOrigin::kTrained;
  bool sealed = false;
  // A table that changed while it was read, or one the data source cannot vouch for, is trained
  // again next time: its library is used once and not kept.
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

std::string storedRamanText(platform::Connection& db, const std::string& id) {
  platform::Result rows;
  if (!db.query("select Raman from data where ID = ?", {id}, &rows).ok() || !rows.next()) return {};
  return rows.takeText(0);
}

}  // namespace identification
