#include "identification/euclidean_method.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "identification/library_version.h"
#include "identification/library_cache_files.h"
#include "identification/parallel_for.h"
#include "identification/spectra_cache.h"

namespace identification {

namespace {

const MethodInfo kInfo{"Euclidean Distance", "euclidean",
                       "the stored spectrum nearest point by point, and its distance (six decimals)", "distance", "",
                       ProgressKind::kStoredSpectra, /*comparesIndexByIndex=*/ true};

// "1 stored spectrum could not be compared", "2 stored spectra ...".
std::string uncomparedText(int rows) {
  return std::to_string(rows) + (rows == 1 ? " stored spectrum" : " stored spectra") + " could not be compared";
}

}  // namespace

namespace {

// Threads the scan of the cache takes: as many as keep the memory busy.
int cacheScanThreads() { return static_cast<int>(std::clamp(usableProcessors(), 1u, 8u)); }

// The nearest row from the cache file `path`, when it is there, whole and of the library as it
// is now; nullopt means "read the table".
std::optional<NearestMatch> nearestFromCache(platform::Connection& db, const std::string& path, const double* test) {
  celvane::Expected<std::unique_ptr<SpectraCache>> cache = SpectraCache::open(path);
  if (!cache) return std::nullopt;
  LibraryVersion version = (*cache)->version();
  bool current = false, refreshed = false;
  if (!stillCurrent(db, &version, &current, &refreshed).ok() || !current) return std::nullopt;
  if (refreshed) (*cache)->rewriteVersion(version);
  celvane::Expected<CachedNearest> nearest = (*cache)->nearest(test, cacheScanThreads());
  if (!nearest) return std::nullopt;
  NearestMatch match;
  match.found = nearest->found;
  match.distance = nearest->distance;
  match.uncompared = static_cast<int>(nearest->uncompared);
  if (match.found) {
    celvane::Expected<SpectrumPoints> whole = (*cache)->wholeSpectrum(nearest->row);
    if (!whole || !(*cache)->row(nearest->row, &match.record, nullptr, nullptr).ok()) return std::nullopt;
    match.points = {std::move(whole->x), std::move(whole->y)};
  }
  return match;
}

}  // namespace

celvane::Expected<NearestMatch> searchNearest(platform::Connection& db, const double* test, Progress* progress) {
  const std::string cachePath = libraryCachePath(db.properties(), ".spectra");
  if (std::optional<NearestMatch> cached = nearestFromCache(db, cachePath, test)) return std::move(*cached);

  platform::TableMarker before;
  const bool keep = versionBefore(db, &before).ok() && !before.text.empty();
  std::unique_ptr<SpectraCache::Writer> writer;
  if (keep) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(cachePath).parent_path(), ignored);
    if (auto made = SpectraCache::Writer::create(cachePath)) writer = std::move(*made);
  }
  StoredSpectra rows;
  // The rows take their cache form on the parser threads, beside the parsing.
  if (writer) {
    rows.setRowWork(&SpectraCache::Writer::encode);
    rows.keepProcessors(SpectraCache::Writer::threads());
  }
  if (platform::Status s = rows.open(db); !s.ok()) return platform::toStatus(s);
  NearestSpectrum nearest;
  NearestMatch match;
  int number = 0;
  while (rows.next()) {
    if (writer) writer->addEncoded(rows.record(), rows.abscissae(), rows.rowWork());
    if (nearest.offer(number, euclideanDistance(test, rows.intensities()))) match.record = rows.record();
    ++number;
    if (progress) progress->advance(number);
  }
  if (platform::Status s = rows.status(); !s.ok()) return platform::toStatus(s);
  match.found = nearest.found();
  match.distance = nearest.bestDistance();
  match.uncompared = nearest.uncompared();
  if (match.found) match.points = pointsOfText(match.record.raman);
  if (writer) {
    LibraryVersion version;
    bool sealed = false;
    // A cache that cannot be kept costs only the next identification's reading of the table.
    if (sealVersion(db, before, &version, &sealed).ok() && sealed) writer->finish(version);
  }
  return match;
}

const MethodInfo& EuclideanMethod::info() const { return kInfo; }

celvane::Expected<Identification> EuclideanMethod::identify(platform::Connection& db, const TestSpectrum& test,
                                                            Progress* progress) {
  celvane::Expected<NearestMatch> nearest = searchNearest(db, test.intensities.data(), progress);
  if (!nearest) return nearest.status();
  Identification result;
  result.decimals = 6;
  if (nearest->uncompared > 0) result.note = uncomparedText(nearest->uncompared);
  if (!nearest->found) return result;
  StoredRecord& record = nearest->record;
  result.rows.push_back({record.id, record.name, nearest->distance});
  result.shown = std::move(nearest->points);
  result.shownRpath = std::move(record.rpath);
  result.shownImage = std::move(record.image);
  return result;
}

}  // namespace identification
