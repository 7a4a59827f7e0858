/*
 * Chooses where a library's cache file lives and bounds how much the library can hold. A data
 * source with a database file gets both from that file, its path and its size; for others the path
 * lies in the user's cache folder and the row and byte counts are asked over the connection.
 */
#include "identification/library_cache_files.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "platform/odbc/table_version.h"

namespace identification {

namespace {

std::string safeFileName(const std::string& text) {
  std::string name;
  // The cast matters: isalnum is undefined for the negative values a plain char can hold.
  for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ? c : '_';
  return name;
}

std::string userCacheFolder() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::string(xdg) + "/celvane";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.cache/celvane";
}

}  // namespace

std::string libraryCachePath(const platform::DataSourceProperties& source, const std::string& extension) {
  if (!source.databaseFile.empty()) return source.databaseFile + extension;
  return userCacheFolder() + "/" + safeFileName(source.dataSource + "-" + source.database) + extension;
}

celvane::Expected<LibraryBounds> libraryBounds(platform::Connection& db, std::uint64_t maxPoints) {
  const std::string& file = db.properties().databaseFile;
  if (!file.empty()) {
    std::error_code ec;
    std::uintmax_t bytes = std::filesystem::file_size(file, ec);
    if (ec) return celvane::Status::error("The database file " + file + " cannot be read.");
    // In write-ahead-log mode the rows written last may still be in the log only.
    if (const std::uintmax_t log = std::filesystem::file_size(file + "-wal", ec); !ec) bytes += log;
    // The added byte stands for the line end the last point lacks: 63 bytes give (63 + 1) / 4 = 16
    // points and 63 / 63 = 1 row.
    return LibraryBounds{bytes / kLeastSpectrumTextBytes, bytes, std::min<std::uint64_t>(maxPoints, (bytes + 1) / kLeastPointBytes)};
  }
  LibraryBounds bounds;
  if (platform::Status s = platform::readRecordExtent(db, &bounds.rows, &bounds.textBytes); !s.ok())
    return platform::toStatus(s);
  bounds.points = maxPoints;
  return bounds;
}

}  // namespace identification
