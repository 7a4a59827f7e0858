#pragma once
// Which state of the spectrum library (the table `data`) a cache was made from, and whether the
// library is still in that state, told without reading it: by the data source's own change
// marker (platform/odbc/table_version.h) while it vouches for it, else by a digest the server
// computes over the rows (MariaDB after a restart), else not at all, which counts as a change.
// The open-set library's cache and the cache of parsed spectra carry one each.
//
// Making a cache: take the marker with versionBefore() before reading the library, read and
// build, then sealVersion() checks that nothing changed meanwhile and adds the server's digest.

#include <cstdint>
#include <string>

#include "identification/byte_io.h"
#include "platform/odbc/odbc.h"
#include "platform/odbc/table_version.h"

namespace identification {

struct LibraryVersion {
  std::string marker;  // the data source's sure marker; "" when it gave none it vouched for
  std::string digest;  // the server's digest of the rows; "" when it computes none
  bool known() const { return !marker.empty() || !digest.empty(); }
  bool operator==(const LibraryVersion&) const = default;
};

// The binary form a cache file keeps: both texts, each of at most kMaxVersionText bytes.
inline constexpr std::size_t kMaxVersionText = 1024;
void writeVersion(ByteWriter& out, const LibraryVersion& version);
bool readVersion(ByteReader& in, LibraryVersion* version);
// The most bytes writeVersion() takes.
inline constexpr std::size_t kMaxVersionBytes = 2 * (sizeof(std::uint64_t) + kMaxVersionText);

// The marker before the library is read for a cache; after a change in the current second (a
// server's update time counts seconds) it waits for the next one. On failure the Status carries
// the data source's text.
platform::Status versionBefore(platform::Connection& db, platform::TableMarker* before);

// The version of the library read since `before` was taken: false in *sealed when the marker
// moved in the meantime (the cache would be stale at once: do not keep it) or when the data
// source can tell neither marker nor digest.
platform::Status sealVersion(platform::Connection& db, const platform::TableMarker& before,
                             LibraryVersion* version, bool* sealed);

// Whether the library on `db` is still in `version`'s state. A digest that confirms it while the
// marker had moved (a server restarted) refreshes version->marker, when the data source vouches
// for the marker now, so that the next check is cheap again; *refreshed tells the caller to
// keep the cache's new version.
platform::Status stillCurrent(platform::Connection& db, LibraryVersion* version, bool* current,
                              bool* refreshed);

}  // namespace identification
