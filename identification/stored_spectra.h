#pragma once
// The stored spectra of the table `data`, read for identification in one query, one row at a
// time, without keeping the rows: each row's spectrum text is parsed into its intensities and
// then dropped, unless the caller takes the row (the nearest so far) with its record fields.
//
// The record fields come from the same row as the spectrum, so the record an identification
// names is always the one whose spectrum was compared, whatever the record list shows.
//
// Fetching a row from the driver and parsing its spectrum text cost about the same, so a reader
// thread of this object fetches the rows while kParsers parser threads turn the texts into
// intensities, and the caller compares them, in query order. At most kRowsAhead rows are in
// flight, so memory stays the same whatever the number of rows. The connection belongs to the
// reader from open() until the rows end or this object is destroyed: run nothing else on it
// meanwhile.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/odbc.h"

namespace identification {

// The query: every field the identification shows, from the row the spectrum comes from.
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
  // Rows fetched ahead of the caller at most.
  static constexpr std::size_t kRowsAhead = 16;
  // Threads that parse spectrum texts.
  static constexpr int kParsers = 2;

  StoredSpectra() = default;
  ~StoredSpectra();
  StoredSpectra(const StoredSpectra&) = delete;
  StoredSpectra& operator=(const StoredSpectra&) = delete;

  // Runs the query on `db` (which must stay open while the rows are read) and starts fetching.
  // On failure the Status carries the data source's text and next() returns false. Call once.
  platform::Status open(platform::Connection& db);
  // Moves to the next row and writes the first 1404 intensities of its spectrum text into
  // `intensities` (missing points are 0). False after the last row or on an error; status()
  // tells which.
  bool next(double* intensities);
  // The current row's record fields, moved out. Call at most once per row.
  StoredRecord takeRecord() { return std::move(current_); }
  // The first error met while reading; ok otherwise. Complete once next() has returned false.
  platform::Status status() const;
  // Rows handed to the caller so far.
  int rows() const { return rows_; }

 private:
  enum class SlotState { kFree, kFetched, kParsing, kParsed };
  struct Slot {
    SlotState state = SlotState::kFree;
    StoredRecord record;
    std::vector<double> intensities;
  };

  void fetchRows();
  void parseRows();
  void stopThreads();

  platform::Result result_;
  platform::Status openStatus_;
  StoredRecord current_;
  int rows_ = 0;

  // Row n of the query lives in slots_[n % kRowsAhead] from its fetching until the caller takes it.
  mutable std::mutex mutex_;
  std::condition_variable freed_;    // a slot became free: the reader may go on
  std::condition_variable fetchedOne_;  // a row was fetched, or the rows ended: parsers
  std::condition_variable parsed_;   // a row was parsed, or the rows ended: the caller
  std::vector<Slot> slots_;
  long long fetched_ = 0;   // rows fetched so far
  long long toParse_ = 0;   // the next row a parser takes
  bool finished_ = false;   // the reader has fetched its last row
  bool stopping_ = false;   // the owner goes away
  platform::Status readStatus_;
  std::thread reader_;
  std::vector<std::thread> parsers_;
};

}  // namespace identification
