#pragma once
// The stored spectra of the table `data`, read for identification in one query, one row at a
// time, without keeping the rows: each row's spectrum text is parsed into its intensities and
// then dropped, unless the caller takes the row (the nearest so far) with its record fields.
//
// The record fields come from the same row as the spectrum, so the record an identification
// names is always the one whose spectrum was compared, whatever the record list shows.
//
// Fetching the rows from the driver and parsing their spectrum texts are done beside the
// caller: a reader thread fetches rows in batches of kBatchRows while a few parser threads turn
// whole batches into intensities, and the caller compares them in query order. Threads meet
// once per batch, not once per row. At most kRowsAhead rows are in flight, each batch keeping
// its buffers from one use to the next, so memory stays the same whatever the number of rows.
// The connection belongs to the reader from open() until the rows end or this object is
// destroyed: run nothing else on it meanwhile.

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
  // Rows fetched ahead of the caller at most, and the rows of one batch.
  static constexpr std::size_t kRowsAhead = 128;
  static constexpr std::size_t kBatchRows = 16;
  // Parser threads: the machine's hardware threads less the reader's and the caller's, at least
  // one, and no more than keep up with the reader.
  static int parserThreads();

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
  StoredRecord takeRecord() { return current_ ? std::move(*current_) : StoredRecord(); }
  // The first error met while reading; ok otherwise. Complete once next() has returned false.
  platform::Status status() const;
  // Rows handed to the caller so far.
  int rows() const { return rows_; }

 private:
  static constexpr std::size_t kBatches = kRowsAhead / kBatchRows;
  enum class BatchState { kFree, kFetched, kParsing, kParsed };
  struct Batch {
    BatchState state = BatchState::kFree;
    std::size_t rows = 0;               // rows filled, kBatchRows but for the last batch
    std::vector<StoredRecord> records;  // kBatchRows
    std::vector<double> intensities;    // kComparedPoints per row
  };

  void fetchRows();
  void parseRows();
  static void parseBatch(Batch& batch);
  void stopThreads();
  // Hands the batch the caller holds back to the reader.
  void releaseHeldBatch();

  platform::Result result_;
  platform::Status openStatus_;
  StoredRecord* current_ = nullptr;
  int rows_ = 0;
  Batch* held_ = nullptr;  // the batch of the current row, the caller's until released
  std::size_t heldRow_ = 0;

  // Batch number n of the query lives in batches_[n % kBatches] from its fetching until the
  // caller has taken its last row.
  mutable std::mutex mutex_;
  std::condition_variable freed_;       // a batch became free: the reader may go on
  std::condition_variable fetchedOne_;  // a batch was fetched, or the rows ended: parsers
  std::condition_variable parsed_;      // a batch was parsed, or the rows ended: the caller
  std::vector<Batch> batches_;
  long long fetched_ = 0;  // batches fetched so far
  long long toParse_ = 0;  // the next batch a parser takes
  long long taken_ = 0;    // the next batch the caller takes
  bool finished_ = false;  // the reader has fetched its last row
  bool stopping_ = false;  // the owner goes away
  platform::Status readStatus_;
  std::thread reader_;
  std::vector<std::thread> parsers_;
};

}  // namespace identification
