#pragma once
// Where the identification keeps its caches of a library (the open-set library, the parsed
// spectra), and how large a library on a connection can be, told without reading its spectra,
// so that a cache file larger than the library can need is refused before any of it is read.

#include <cstdint>
#include <string>

#include "formats/status.h"
#include "platform/odbc/odbc.h"

namespace identification {

// The file of the library's cache with `extension` (".open-set", ".spectra"): beside the
// database file for a data source on one (SQLite), named after it with the extension added; for
// a database server in the user's cache folder, $XDG_CACHE_HOME/celvane (~/.cache/celvane), named
// after the data source and the database.
std::string libraryCachePath(const platform::DataSourceProperties& source, const std::string& extension);

// The bytes a stored spectrum text of kLeastSpectrumPoints points takes at least: a number, a
// separator and a number on each line, every line but the last ended.
inline constexpr std::uint64_t kLeastPointBytes = 4;
inline constexpr std::uint64_t kLeastSpectrumTextBytes = 16 * kLeastPointBytes - 1;

// What the library on a connection holds at most.
struct LibraryBounds {
  std::uint64_t rows = 0;       // stored spectra that can be read as spectra
  std::uint64_t textBytes = 0;  // of the record texts (ID, Name, Image, Rpath) of all rows
  std::uint64_t points = 0;     // points of one stored spectrum
};

// The bounds of the library on `db`: on a database file, by the size of the file and its
// write-ahead log, which hold every row's texts (a spectrum takes kLeastSpectrumTextBytes of it, a point kLeastPointBytes); on a
// server, by the rows and record bytes it counts (readRecordExtent), the points of a spectrum
// being bounded by `maxPoints` there. On failure the data source's text.
celvane::Expected<LibraryBounds> libraryBounds(platform::Connection& db, std::uint64_t maxPoints);

}  // namespace identification
