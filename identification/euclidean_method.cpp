#include "identification/euclidean_method.h"

#include <algorithm>
#include <charconv>
#include <cstring>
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

// Every point of the text of the row the cache names as `row`, fetched by its row key: the very
// row the cache was made from, its record and compared numbers checked against the cache's, and
// the library checked again to be in the cache's state once the text is in hand, so that a row
// changed meanwhile is never drawn. nullopt when any of it fails (the caller reads the table).
std::optional<Identification::Points> fetchByRowKey(platform::Connection& db, const SpectraCache& cache,
                                                    std::size_t row, const StoredRecord& record,
                                                    LibraryVersion* version) {
  long long key = 0;
  const char* end = record.rowId.data() + record.rowId.size();
  const std::string& column = db.properties().rowIdColumn;
  if (column.empty() || record.rowId.empty() || std::from_chars(record.rowId.data(), end, key).ptr != end)
    return std::nullopt;
  platform::Result fetched;
  if (!db.query("select Raman, ID, Image, Rpath from data where " + column + " = ?", {platform::Value(key)}, &fetched)
           .ok() ||
      !fetched.next())
    return std::nullopt;
  const std::string raman = fetched.takeText(0);
  if (!fetched.status().ok() || fetched.text(1) != record.id || fetched.text(2) != record.image ||
      fetched.text(3) != record.rpath)
    return std::nullopt;
  fetched.close();
  std::vector<double> kept(kComparedPoints), read(kComparedPoints);
  readSpectrumText(raman, nullptr, read.data());
  if (!cache.row(row, nullptr, nullptr, kept.data()).ok() ||
      std::memcmp(kept.data(), read.data(), kept.size() * sizeof(double)) != 0)
    return std::nullopt;
  bool current = false, refreshed = false;
  if (!stillCurrent(db, version, &current, &refreshed).ok() || !current) return std::nullopt;
  return pointsOfText(raman);
}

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
  if (!match.found) return match;
  if (!(*cache)->row(nearest->row, &match.record, nullptr, nullptr).ok()) return std::nullopt;
  if ((*cache)->keepsRowKeys()) {
    std::optional<Identification::Points> drawn = fetchByRowKey(db, **cache, nearest->row, match.record, &version);
    if (!drawn) return std::nullopt;
    match.points = std::move(*drawn);
  } else {
    celvane::Expected<SpectrumPoints> whole = (*cache)->wholeSpectrum(nearest->row);
    if (!whole) return std::nullopt;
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
  // Where a row key finds a row with one seek, the record named is drawn by it; elsewhere the
  // cache keeps each row's text past its compared points.
  const SpectraCache::Drawing drawing = db.properties().rowIdColumn.empty() ? SpectraCache::Drawing::kFromTail
                                                                             : SpectraCache::Drawing::kByRowKey;
  if (keep) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(cachePath).parent_path(), ignored);
    if (auto made = SpectraCache::Writer::create(cachePath, drawing)) writer = std::move(*made);
  }
  StoredSpectra rows;
  // The rows take their cache form on the parser threads, beside the parsing.
  if (writer) {
    rows.setRowWork([drawing](std::string_view text, const double*, const double* y, std::string* out) {
      SpectraCache::Writer::encode(text, y, drawing, out);
    });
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
