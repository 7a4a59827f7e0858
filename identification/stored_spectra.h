#pragma once
// The stored spectra of the table `data`, read for identification one row at a time in query
// order, without keeping the rows: each row's spectrum text is parsed into its intensities and
// then dropped, unless the caller takes the row (the nearest so far) with its record fields.
//
// The record fields come from the same row as the spectrum, so the record an identification
// names is always the one whose spectrum was compared, whatever the record list shows.
//
// Fetching the rows from the driver and parsing their spectrum texts are done beside the
// caller: reader threads fetch rows in batches of kBatchRows while a few parser threads turn
// whole batches into intensities, and the caller takes them in query order. Where the readers
// and the caller take every processor the process may use (two), there are no parser threads:
// each reader parses the batch it fetched, unless the caller, waiting for it, took it first, so
// that no more threads run than there are processors. Threads meet once per batch, not once per
// row. At most kRowsAhead rows per reader are in flight, each batch
// keeping its buffers from one use to the next, so memory stays the same whatever the number of
// rows.
//
// One reader runs the query on the caller's connection. Where the data source lets more
// connections read its database at once and has a row key that a plain scan follows (an SQLite
// file and its rowids), more readers share the work: the table is cut into stripes of
// kStripeRowids consecutive row keys, stripe m is read by reader m % readers over a connection
// of its own (one the caller's connection keeps beside it for the next reading, with what it
// mapped of the file), and the caller takes the stripes in key order, which is the order a plain
// scan of the table gives.
//
// Every reading reflects one state of the table, whatever other programs commit meanwhile. One
// statement sees one state on its own. Several readers read within read snapshots that begin
// together: their change counters are read, then their snapshots begin, and a counter that
// moved in between means a commit came between the readers' starts, so they begin again, up to
// kSnapshotAttempts times in all, after which open() says that the library changed. A table
// being recorded into while it is read is read as it was when the snapshots began (on SQLite
// without WAL, the snapshots hold the writers' commits off until the readers are done, as one
// statement does).
//
// The connection, and those it keeps beside it, belong to the readers from open() until the rows
// end or this object is destroyed: run nothing else on them meanwhile.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "identification/nearest_spectrum.h"
#include "platform/odbc/odbc.h"

namespace identification {

// The query: every field the identification shows, from the row the spectrum comes from; where
// the data source has a row key, the key follows (storedSpectraQuery).
inline constexpr const char* kStoredSpectraQuery = "select Raman, ID, Name, Image, Rpath from data";
// The query with the row key of `source` after the fields, where it has one.
std::string storedSpectraQuery(const platform::DataSourceProperties& source);

// One stored record as the identification shows it.
struct StoredRecord {
  std::string id;     // column ID as text
  std::string name;   // column Name
  std::string image;  // column Image: path of the record's picture
  std::string rpath;  // column Rpath: path of the file the spectrum came from
  std::string raman;  // column Raman: the spectrum text
  std::string rowId;  // the data source's row key as text, where it has one; "" elsewhere
};

class StoredSpectra {
 public:
  // Rows one reader fetches ahead of the caller at most, and the rows of one batch.
  static constexpr std::size_t kRowsAhead = 128;
  static constexpr std::size_t kBatchRows = 32;
  // Rowids one statement of a reading with several readers covers: four batches.
  static constexpr long long kStripeRowids = 64;
  // How often several readers try to begin their snapshots on one state: once, and twice again.
  static constexpr int kSnapshotAttempts = 3;

  // Moments of a reading at which a test holds a reader to change the table then. Each runs on
  // the thread named, when set.
  struct Hooks {
    // The caller's, within open(), once every reader's change counter is read and before their
    // snapshots begin; with the attempt, from 0.
    std::function<void(int attempt)> beforeSnapshots;
    // A reader's, before it runs the statement of stripe `stripe`.
    std::function<void(long long stripe)> beforeStripe;
  };

  // Readers for this machine: one, or up to three where the processor has room for them and
  // their parsers.
  static int readerThreads();
  // Parser threads beside `readers` readers: what the machine has left beside them and the
  // caller, and no more than keep up with the readers; none where nothing is left, and the
  // readers parse then.
  // `kept` processors are left to threads of the caller's own beside the reading.
  static int parserThreads(int readers, int kept = 0);

  StoredSpectra();
  ~StoredSpectra();
  StoredSpectra(const StoredSpectra&) = delete;
  StoredSpectra& operator=(const StoredSpectra&) = delete;

  // Starts reading the table on `db` (which must stay open while the rows are read) with up to
  // `readers` readers; one when the data source offers no extra readers, snapshots or row key,
  // the table is small or its keys are too sparse for stripes, or no second connection opens. On failure the Status carries
  // the data source's text and next() returns false. Call once.
  platform::Status open(platform::Connection& db, int readers = readerThreads());
  // Moves to the next row. False after the last row, once every reader has let go of its
  // connection, or on an error; status() tells which.
  bool next();
  // The same, writing the first 1404 intensities of its spectrum text into `intensities`.
  bool next(double* intensities);
  // The current row's first 1404 intensities (missing points are 0); valid until next().
  const double* intensities() const { return held_->intensities.data() + heldRow_ * kPoints; }
  // The abscissae of its first 1404 points, when the reading does work on every row
  // (setRowWork()); valid until next().
  const double* abscissae() const { return held_->axes[heldRow_]->data(); }
  // Work done on every row beside the parsing, on the parser threads, for a caller that keeps
  // whole spectra (the cache of parsed spectra): given the row's spectrum text, abscissae and
  // intensities, it writes what the caller takes with rowWork(). Call before open().
  using RowWork = std::function<void(std::string_view text, const double* abscissae, const double* intensities,
                                     std::string* out)>;
  void setRowWork(RowWork work) { rowWork_ = std::move(work); }
  // What the row work wrote for the current row; valid until next().
  const std::string& rowWork() const { return held_->work[heldRow_]; }
  // The current row's record fields, moved out. Call at most once per row.
  StoredRecord takeRecord() { return current_ ? std::move(*current_) : StoredRecord(); }
  // The current row's record fields, left in place; valid until next().
  const StoredRecord& record() const { return *current_; }
  // The first error met while reading; ok otherwise. Complete once next() has returned false.
  platform::Status status() const;
  // Rows handed to the caller so far.
  int rows() const { return rows_; }
  // Processors the caller keeps for threads of its own that run beside the reading (the cache's
  // writer): so many fewer parsers run. Call before open().
  void keepProcessors(int kept) { keptProcessors_ = kept; }
  // Sets the hooks; call before open().
  void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }
  // Readers at work since open().
  int readers() const { return static_cast<int>(readers_.size()); }

 private:
  static constexpr std::size_t kPoints = static_cast<std::size_t>(kComparedPoints);
  static constexpr long long kBatchesPerStripe = kStripeRowids / static_cast<long long>(kBatchRows);
  static constexpr long long kUnknown = -1;
  enum class BatchState { kFree, kFetched, kParsing, kParsed };
  struct Batch {
    long long number = kUnknown;        // the batch of the query it holds
    BatchState state = BatchState::kFree;
    std::size_t rows = 0;               // rows filled: kBatchRows, or fewer where rows end
    std::vector<StoredRecord> records;  // kBatchRows
    std::vector<double> intensities;    // kPoints per row
    std::vector<std::shared_ptr<const std::vector<double>>> axes;  // each row's, when there is row work
    std::vector<std::string> work;      // the row work's output per row
  };
  struct Reader {
    // The caller's connection, or for the readers after the first one it keeps beside it.
    platform::Connection* db = nullptr;
    platform::Result result;
    std::thread thread;
    bool inSnapshot = false;
  };

  // The stripes over the table's row keys on `db`; false, with no stripes, when they would not
  // pay (a small or empty table, keys mostly gaps).
  bool planStripes(platform::Connection& db);
  // Begins the readers' snapshots on one state of the table (see above).
  platform::Status beginSnapshots();
  void endSnapshots();
  void endSnapshot(Reader& reader);
  std::string stripeQuery(long long stripe) const;
  void readRows(Reader& reader, std::size_t first);
  bool fillBatch(Reader& reader, Batch& batch);
  // The abscissae of the axes a parser met last, by the text they were read from.
  class AxisMemo;
  void parseRows();
  // Takes the fetched batch the caller needs first, when there is one, and parses it; `lock`
  // holds mutex_ and holds it again on return.
  void parseFirstFetched(std::unique_lock<std::mutex>& lock, AxisMemo& axes);
  void parseBatch(Batch& batch, AxisMemo& axes) const;
  Batch& slot(long long number) { return batches_[static_cast<std::size_t>(number) % batches_.size()]; }
  void markFetched(Batch& batch, long long number);
  void fail(const platform::Status& status);
  void stopThreads();
  // Hands the batch the caller holds back to the readers.
  void releaseHeldBatch();
  // Releases the held batch and holds the next one with rows, parsed; false when the rows have
  // ended or the reading failed.
  bool takeNextBatch();

  Hooks hooks_;
  RowWork rowWork_;
  platform::Status openStatus_;
  StoredRecord* current_ = nullptr;
  int rows_ = 0;
  Batch* held_ = nullptr;  // the batch of the current row, the caller's until released
  std::size_t heldRow_ = 0;

  std::string query_;         // storedSpectraQuery of the data source
  std::string rowId_;         // the data source's row key column
  long long firstRowid_ = 0;  // of the first stripe
  long long lastRowid_ = 0;
  long long stripes_ = 0;     // 0: one reader, one statement over the whole table

  // Batch number n of the query lives in slot(n) from its fetching until the caller has taken
  // its last row; a reader fills slot(n) only once the caller is done with batch n - slots.
  mutable std::mutex mutex_;
  std::condition_variable freed_;    // the caller released a batch: readers may go on
  std::condition_variable fetched_;  // a batch waits for a parser, or the reading ended
  std::condition_variable parsed_;   // a batch was fetched or parsed, or the reading ended
  std::vector<Batch> batches_;
  long long toParse_ = 0;            // batches fetched and not yet taken by a parser
  long long taken_ = 0;              // batches the caller is done with
  long long endBatch_ = kUnknown;    // the number of batches, once known
  int readersAtWork_ = 0;
  bool failed_ = false;              // a reader met an error: readStatus_
  bool stopping_ = false;            // the owner goes away
  platform::Status readStatus_;
  std::vector<std::unique_ptr<Reader>> readers_;
  std::vector<std::thread> parsers_;
  int keptProcessors_ = 0;
  bool readersParse_ = false;  // no parser threads: each reader parses the batches it fetched
  std::unique_ptr<AxisMemo> callerAxes_;  // the caller's, for the batches it parses itself
};

}  // namespace identification
