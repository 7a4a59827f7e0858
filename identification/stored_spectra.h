#pragma once
// The stored spectra of the table `data`, read for identification in one query, one row at a
// time, without keeping the rows: each row's spectrum text is parsed into its intensities and
// then dropped, unless the caller takes the row (the nearest so far) with its record fields.
//
// The record fields come from the same row as the spectrum, so the record an identification
// names is always the one whose spectrum was compared, whatever the record list shows.

#include <string>

#include "platform/odbc.h"

namespace identification {

// The query: the spectrum first, so that a row that is not taken costs one column.
inline constexpr const char* kStoredSpectraQuery = "select Raman, ID, Name, Image, Rpath from data";

// One stored record as the identification shows it.
struct StoredRecord {
  std::string id;     // column ID as text
  std::string name;   // column Name
  std::string image;  // column Image: path of the record's picture
  std::string rpath;  // column Rpath: path of the file the spectrum came from
  std::string raman;  // column Raman: the spectrum text
};

class StoredSpectra {
 public:
  // Runs the query on `db` (which must stay open while the rows are read). On failure the
  // Status carries the data source's text and next() returns false.
  platform::Status open(platform::Connection& db);
  // Moves to the next row and writes the first 1404 intensities of its spectrum text into
  // `intensities` (missing points are 0). False after the last row or on an error; status()
  // tells which.
  bool next(double* intensities);
  // The current row's record fields, with its spectrum text moved out. Call at most once per row.
  StoredRecord takeRecord();
  // The first error met while reading; ok otherwise.
  platform::Status status() const;
  // Rows read so far.
  int rows() const { return rows_; }

 private:
  platform::Result result_;
  platform::Status openStatus_;
  std::string raman_;
  int rows_ = 0;
};

}  // namespace identification
