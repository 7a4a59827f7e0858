#pragma once
// Whether the table `data` may have changed since a cache was made from it, told cheaply by
// what the data source itself keeps, without reading the table:
// - an SQLite database file: its identity and modification time, its header's change counter
//   (raised by every transaction that writes, in the rollback-journal modes) and the state of
//   its write-ahead log (the salts, the number of frames up to the last commit and that commit's
//   running checksum, which every transaction in WAL mode moves); a journal beside the file (a
//   transaction under way, or one to be rolled back) makes the marker unsure;
// - a MariaDB server: the table's creation and update times (information_schema.TABLES), which
//   the server keeps while it runs. The update time is unknown after a restart (and after the
//   table leaves the server's cache), and an update in the second the marker is read cannot be
//   told from an earlier one: the marker is then unsure, and the server computes a digest of the
//   rows instead (serverTableDigest).
// A data source of any other kind has no marker: every check must assume a change.
//
// Equal sure markers read from the same data source mean that no transaction has changed the
// table between the two readings. Read the marker before reading the table for a cache: a change
// in between then shows as a changed marker the next time, never as a cache that misses it.

#include <cstdint>
#include <string>

#include "platform/odbc/odbc.h"

namespace platform {

struct TableMarker {
  std::string text;     // opaque, compared as a whole; "" when the data source has none
  bool sure = false;    // whether the data source vouches for it (see above)
  bool recent = false;  // unsure only because the table changed in the last two seconds,
  int secondEndsInMs = 0;  // the current one of which ends this many milliseconds later
};

// The marker of table `data` on `db`. On failure (the table is gone, a file cannot be read) the
// Status says why and *out is an empty, unsure marker.
Status readTableMarker(Connection& db, TableMarker* out);

// A digest of the rows of `data` in query order, computed by the server over the ID, Name,
// Image, Rpath and Raman texts of every row and their positions (and the row count), so that
// only the answer travels: `*digest` is "" where the data source computes none (SQLite, whose
// file tells its changes itself). Costs the server one pass over the table.
Status serverTableDigest(Connection& db, std::string* digest);

// How large the record fields of `data` are, without reading its spectra: the rows, and the
// bytes of their ID, Name, Image and Rpath texts together (NULL counting as empty), which bound
// what a cache made of the library can hold. Costs the data source a pass over those columns.
Status readRecordExtent(Connection& db, std::uint64_t* rows, std::uint64_t* textBytes);

}  // namespace platform
