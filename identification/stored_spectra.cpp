#include "identification/stored_spectra.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string_view>
#include <utility>

#include "identification/nearest_spectrum.h"
#include "identification/parallel_for.h"
#include "formats/spectrum_text.h"

namespace identification {

namespace {
enum Column { kRaman = 0, kId = 1, kName = 2, kImage = 3, kRpath = 4, kRowId = 5 };

constexpr const char* kLibraryChanged =
    "The library changed during the search: another program changed the table each time the "
    "search began to read it. Search again.";

// Stripes only pay where most of the rowids between the first and the last are rows holding
// spectra (about 25 KB each). A table whose rowids are mostly gaps would give mostly empty
// stripes, each a statement of its own: at fewer than this many bytes of file per rowid, one
// reader reads it.
constexpr long long kFileBytesPerRowid = 256;

// Whether `text` is a whole number, written to `value`.
bool integerIn(const std::string& text, long long* value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  *value = std::strtoll(begin, &end, 10);
  return !text.empty() && errno == 0 && *end == '\0';
}
}  // namespace

// A library's spectra share a few axes: each parser reads the abscissae of an axis once, and
// for every further spectrum of it compares the texts they come from instead of reading them.
class StoredSpectra::AxisMemo {
 public:
  // The abscissae (kComparedPoints) of spectrum text `text`, whose abscissae's text
  // (readSpectrumIntensities) is `abscissaText`.
  std::shared_ptr<const std::vector<double>> abscissae(std::string_view text, const std::string& abscissaText) {
    for (const Axis& axis : axes_)
      if (axis.text == abscissaText) return axis.x;
    auto x = std::make_shared<std::vector<double>>(kComparedPoints);
    readSpectrumText(text, x->data(), nullptr);
    if (axes_.size() < kAxes) axes_.emplace_back();
    Axis& kept = axes_.size() < kAxes ? axes_.back() : axes_[next_++ % kAxes];
    kept.text = abscissaText;
    kept.x = std::move(x);
    return kept.x;
  }

 private:
  // Enough for the instruments of a lab; beyond them an axis is read again now and then.
  static constexpr std::size_t kAxes = 8;
  struct Axis {
    std::string text;
    std::shared_ptr<const std::vector<double>> x;  // shared with the batches whose rows have it
  };
  std::vector<Axis> axes_;
  std::size_t next_ = 0;
};

std::string storedSpectraQuery(const platform::DataSourceProperties& source) {
  if (source.rowIdColumn.empty()) return kStoredSpectraQuery;
  return "select Raman, ID, Name, Image, Rpath, " + source.rowIdColumn + " from data";
}

int StoredSpectra::readerThreads() {
  // Each reader wants parsers beside it. Three readers scan a file in the page cache about twice
  // as fast as one; more are no faster, the memory being the limit then.
  const int cores = static_cast<int>(usableProcessors());
  return cores >= 8 ? 3 : cores >= 6 ? 2 : 1;
}

int StoredSpectra::parserThreads(int readers, int kept) {
  // Reading a spectrum text costs about one and a half times what fetching its row does alone;
  // beside other readers a fetch slows down. More parsers than keep up only wait, or take
  // processor time and memory bandwidth from the readers, which set the pace: with three
  // readers, five parsers were faster than three, seven or nine. The caller parses too when it
  // finds a batch no parser has taken.
  // Where the readers and the caller take every processor there is, the readers parse what they
  // fetch themselves: a thread more would only take turns with them.
  const int enoughToKeepUp = readers + 2;
  const int spare = static_cast<int>(usableProcessors()) - readers - 1 - kept;
  return std::clamp(spare, 0, enoughToKeepUp);
}

StoredSpectra::StoredSpectra() = default;

StoredSpectra::~StoredSpectra() {
  stopThreads();
  // Readers that stopped early may still hold a snapshot, the caller's connection too.
  endSnapshots();
  for (auto& reader : readers_) reader->result.close();
}

void StoredSpectra::stopThreads() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  freed_.notify_all();
  fetched_.notify_all();
  parsed_.notify_all();
  for (auto& reader : readers_)
    if (reader->thread.joinable()) reader->thread.join();
  for (std::thread& t : parsers_)
    if (t.joinable()) t.join();
  parsers_.clear();
}

bool StoredSpectra::planStripes(platform::Connection& db) {
  stripes_ = 0;
  const platform::DataSourceProperties& source = db.properties();
  // The smallest and largest row key come from the two ends of the table's tree, without
  // reading the table; read as the rows will be, so within the snapshot they will be read in.
  platform::Result extent;
  if (!db.readTable("select min(" + rowId_ + "), max(" + rowId_ + ") from data", &extent).ok() ||
      !extent.next())
    return false;
  long long first = 0, last = 0;
  // An empty table has no smallest key.
  if (!integerIn(extent.text(0), &first) || !integerIn(extent.text(1), &last)) return false;
  extent.close();
  std::error_code ec;
  const auto fileBytes = static_cast<long long>(std::filesystem::file_size(source.databaseFile, ec));
  if (ec) return false;
  // In unsigned arithmetic, so that rowids at either end of the 64-bit range cannot overflow.
  using Unsigned = unsigned long long;
  const Unsigned span = static_cast<Unsigned>(last) - static_cast<Unsigned>(first);
  if (span >= static_cast<Unsigned>(fileBytes / kFileBytesPerRowid)) return false;
  const long long stripes = static_cast<long long>(span) / kStripeRowids + 1;
  if (stripes < 2) return false;
  firstRowid_ = first;
  lastRowid_ = last;
  stripes_ = stripes;
  return true;
}

platform::Status StoredSpectra::beginSnapshots() {
  platform::Status failure;
  for (int attempt = 0; attempt < kSnapshotAttempts; ++attempt) {
    // Every counter is read before any snapshot begins: a connection whose counter is the same
    // in its snapshot saw no commit between that reading and its snapshot, and all those
    // spans share the moment between the two loops, so all snapshots show the state of then.
    std::vector<std::int64_t> before(readers_.size());
    bool begun = true;
    for (std::size_t k = 0; k < readers_.size() && begun; ++k)
      begun = (failure = readers_[k]->db->changeCounter(&before[k])).ok();
    if (begun && hooks_.beforeSnapshots) hooks_.beforeSnapshots(attempt);
    bool oneState = true;
    for (std::size_t k = 0; k < readers_.size() && begun; ++k) {
      std::int64_t counter = 0;
      begun = (failure = readers_[k]->db->beginReadSnapshot(&counter)).ok();
      readers_[k]->inSnapshot = begun;
      oneState = oneState && counter == before[k];
    }
    if (begun && oneState) return {};
    endSnapshots();
  }
  return failure.ok() ? platform::Status::error(kLibraryChanged) : failure;
}

void StoredSpectra::endSnapshots() {
  for (auto& reader : readers_) endSnapshot(*reader);
}

void StoredSpectra::endSnapshot(Reader& reader) {
  if (!reader.inSnapshot) return;
  reader.result.close();
  reader.db->endReadSnapshot();
  reader.inSnapshot = false;
}

std::string StoredSpectra::stripeQuery(long long stripe) const {
  const long long from = firstRowid_ + stripe * kStripeRowids;
  const long long to = lastRowid_ - from < kStripeRowids ? lastRowid_ : from + kStripeRowids - 1;
  return query_ + " where " + rowId_ + " >= " + std::to_string(from) +
         " and " + rowId_ + " <= " + std::to_string(to);
}

platform::Status StoredSpectra::open(platform::Connection& db, int readers) {
  readers_.push_back(std::make_unique<Reader>());
  readers_[0]->db = &db;
  query_ = storedSpectraQuery(db.properties());
  rowId_ = db.properties().rowIdColumn;
  // Stripes need readers beside the caller's connection, a row key to cut the table by, and
  // snapshots that show every reader the same table.
  const platform::DataSourceProperties& source = db.properties();
  const bool striped = readers >= 2 && source.extraReaders && source.readSnapshots &&
                       !source.rowIdColumn.empty() && planStripes(db);
  for (int k = 1; striped && k < std::min<long long>(readers, stripes_); ++k) {
    auto reader = std::make_unique<Reader>();
    // Kept by the caller's connection from one reading to the next, with the file's map.
    reader->db = db.keptBeside(k - 1);
    if (!reader->db) break;
    readers_.push_back(std::move(reader));
  }
  if (readers_.size() < 2) {
    stripes_ = 0;
  } else {
    openStatus_ = beginSnapshots();
    if (!openStatus_.ok()) return openStatus_;
    // Planned again inside the snapshot, over the very rows the readers will see; a table
    // that has shrunk meanwhile is read by one reader, within its snapshot still.
    if (!planStripes(db)) {
      while (readers_.size() > 1) {
        endSnapshot(*readers_.back());
        readers_.pop_back();
      }
    }
  }
  if (stripes_ == 0) {
    // One reader, one statement over the whole table, run here so that its failure is open()'s.
    openStatus_ = db.readTable(query_, &readers_[0]->result);
    if (!openStatus_.ok()) return openStatus_;
  } else {
    endBatch_ = stripes_ * kBatchesPerStripe;
  }
  batches_.resize(kRowsAhead / kBatchRows * readers_.size());
  for (Batch& batch : batches_) {
    batch.records.resize(kBatchRows);
    batch.intensities.resize(kBatchRows * kComparedPoints);
    if (rowWork_) {
      batch.axes.resize(kBatchRows);
      batch.work.resize(kBatchRows);
    }
  }
  callerAxes_ = std::make_unique<AxisMemo>();
  readersAtWork_ = static_cast<int>(readers_.size());
  const int parsers = parserThreads(static_cast<int>(readers_.size()), keptProcessors_);
  readersParse_ = parsers == 0;
  for (std::size_t k = 0; k < readers_.size(); ++k)
    readers_[k]->thread = std::thread(&StoredSpectra::readRows, this, std::ref(*readers_[k]), k);
  for (int k = parsers; k > 0; --k) parsers_.emplace_back(&StoredSpectra::parseRows, this);
  return openStatus_;
}

void StoredSpectra::fail(const platform::Status& status) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!failed_) readStatus_ = status;
  failed_ = true;
  freed_.notify_all();
  fetched_.notify_all();
  parsed_.notify_all();
}

void StoredSpectra::markFetched(Batch& batch, long long number) {
  std::lock_guard<std::mutex> lock(mutex_);
  batch.number = number;
  // An empty batch, where a stripe has fewer rows than rowids, needs no parser.
  batch.state = batch.rows == 0 ? BatchState::kParsed : BatchState::kFetched;
  if (batch.rows > 0) {
    ++toParse_;
    fetched_.notify_one();
  }
  parsed_.notify_all();
}

// Fills `batch` from the reader's statement; false when its rows have ended or failed.
bool StoredSpectra::fillBatch(Reader& reader, Batch& batch) {
  platform::Result& result = reader.result;
  batch.rows = 0;
  while (batch.rows < kBatchRows) {
    if (!result.next()) return false;
    StoredRecord& row = batch.records[batch.rows];
    // Columns in select order: drivers need not allow them out of order. The strings go back
    // to the driver layer as buffers for the next rows' values, so a long spectrum text is not
    // allocated row after row.
    result.swapText(kRaman, row.raman);
    result.swapText(kId, row.id);
    result.swapText(kName, row.name);
    result.swapText(kImage, row.image);
    result.swapText(kRpath, row.rpath);
    if (!rowId_.empty()) result.swapText(kRowId, row.rowId);
    if (!result.status().ok()) return false;
    ++batch.rows;
  }
  return true;
}

// Reader number `first` reads stripes first, first + readers, ...; a plain reading is one
// stripe of every batch.
void StoredSpectra::readRows(Reader& reader, std::size_t first) {
  AxisMemo axes;
  const long long step = static_cast<long long>(readers_.size());
  const long long ring = static_cast<long long>(batches_.size());
  for (long long stripe = static_cast<long long>(first); stripes_ == 0 || stripe < stripes_;
       stripe += step) {
    if (stripes_ > 0) {
      if (hooks_.beforeStripe) hooks_.beforeStripe(stripe);
      if (platform::Status s = reader.db->readTable(stripeQuery(stripe), &reader.result); !s.ok())
        return fail(s);
    }
    const long long begin = stripes_ == 0 ? 0 : stripe * kBatchesPerStripe;
    const long long end =
        stripes_ == 0 ? std::numeric_limits<long long>::max() : begin + kBatchesPerStripe;
    bool more = true;
    for (long long n = begin; n < end; ++n) {
      Batch& batch = slot(n);
      {
        std::unique_lock<std::mutex> lock(mutex_);
        freed_.wait(lock, [&] { return stopping_ || failed_ || n < taken_ + ring; });
        if (stopping_ || failed_) return;
      }
      // A free batch is this reader's alone.
      if (more) more = fillBatch(reader, batch);
      else batch.rows = 0;
      if (!reader.result.status().ok()) return fail(reader.result.status());
      markFetched(batch, n);
      if (readersParse_) {
        std::unique_lock<std::mutex> lock(mutex_);
        parseFirstFetched(lock, axes);
      }
      if (!more && stripes_ == 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        endBatch_ = n + 1;
        parsed_.notify_all();
        break;
      }
    }
    reader.result.close();
    if (stripes_ == 0) break;
  }
  // The connection goes back to its owner, its snapshot ended: from here on writers may commit.
  endSnapshot(reader);
  std::lock_guard<std::mutex> lock(mutex_);
  if (--readersAtWork_ == 0) {
    fetched_.notify_all();
    parsed_.notify_all();
  }
}

void StoredSpectra::parseRows() {
  AxisMemo axes;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    fetched_.wait(lock, [&] { return stopping_ || failed_ || toParse_ > 0 || readersAtWork_ == 0; });
    if (stopping_ || failed_ || toParse_ == 0) return;
    parseFirstFetched(lock, axes);
  }
}

void StoredSpectra::parseFirstFetched(std::unique_lock<std::mutex>& lock, AxisMemo& axes) {
  // The batch the caller will need first.
  Batch* batch = nullptr;
  for (long long n = taken_; n < taken_ + static_cast<long long>(batches_.size()) && toParse_ > 0; ++n) {
    Batch& candidate = slot(n);
    if (candidate.number == n && candidate.state == BatchState::kFetched) {
      batch = &candidate;
      break;
    }
  }
  // None where the caller took it first; every fetched batch lies in that window.
  if (!batch) return;
  batch->state = BatchState::kParsing;
  --toParse_;
  lock.unlock();
  parseBatch(*batch, axes);
  lock.lock();
  batch->state = BatchState::kParsed;
  // The caller waits for one particular batch, which may not be this one.
  parsed_.notify_all();
}

void StoredSpectra::parseBatch(Batch& batch, AxisMemo& axes) const {
  std::string abscissaText;
  for (std::size_t r = 0; r < batch.rows; ++r) {
    double* y = batch.intensities.data() + r * kComparedPoints;
    const std::string& text = batch.records[r].raman;
    if (!rowWork_) {
      readSpectrumText(text, nullptr, y);
      continue;
    }
    readSpectrumIntensities(text, y, &abscissaText);
    batch.axes[r] = axes.abscissae(text, abscissaText);
    rowWork_(text, batch.axes[r]->data(), y, &batch.work[r]);
  }
}

void StoredSpectra::releaseHeldBatch() {
  if (!held_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    held_->state = BatchState::kFree;
    ++taken_;
  }
  held_ = nullptr;
  current_ = nullptr;
  freed_.notify_all();
}

bool StoredSpectra::takeNextBatch() {
  for (;;) {
    releaseHeldBatch();
    std::unique_lock<std::mutex> lock(mutex_);
    const long long n = taken_;
    Batch& batch = slot(n);
    parsed_.wait(lock, [&] {
      return failed_ || (endBatch_ != kUnknown && n >= endBatch_) ||
             (batch.number == n && batch.state != BatchState::kFree);
    });
    if (failed_) return false;
    if (endBatch_ != kUnknown && n >= endBatch_) {
      // The rows end once every reader has let go of its connection, the caller's among them.
      parsed_.wait(lock, [&] { return failed_ || readersAtWork_ == 0; });
      return false;
    }
    // When no parser has taken the batch the caller needs next, the caller parses it itself
    // rather than sleep until a parser wakes, takes it and wakes the caller in turn.
    if (batch.state == BatchState::kFetched) {
      batch.state = BatchState::kParsing;
      --toParse_;
      lock.unlock();
      parseBatch(batch, *callerAxes_);
      lock.lock();
      batch.state = BatchState::kParsed;
    }
    parsed_.wait(lock, [&] { return failed_ || batch.state == BatchState::kParsed; });
    if (failed_) return false;
    held_ = &batch;
    heldRow_ = 0;
    // An empty batch (a stripe with fewer rows than rowids) is passed over.
    if (batch.rows > 0) return true;
  }
}

bool StoredSpectra::next(double* intensities) {
  if (!next()) return false;
  std::copy(this->intensities(), this->intensities() + kPoints, intensities);
  return true;
}

bool StoredSpectra::next() {
  if (!openStatus_.ok()) return false;
  if (held_ && heldRow_ + 1 < held_->rows) {
    ++heldRow_;
  } else if (!takeNextBatch()) {
    return false;
  }
  current_ = &held_->records[heldRow_];
  ++rows_;
  return true;
}

platform::Status StoredSpectra::status() const {
  if (!openStatus_.ok()) return openStatus_;
  std::lock_guard<std::mutex> lock(mutex_);
  return readStatus_;
}

}  // namespace identification
