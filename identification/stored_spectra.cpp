#include "identification/stored_spectra.h"

#include <algorithm>
#include <utility>

#include "identification/nearest_spectrum.h"
#include "settings/spectrum_text.h"

namespace identification {

namespace {
enum Column { kRaman = 0, kId = 1, kName = 2, kImage = 3, kRpath = 4 };
}  // namespace

int StoredSpectra::parserThreads() {
  // Reading a spectrum text costs about twice what fetching its row does, so three parsers keep
  // up with the reader with one to spare. More only wait, or on a busy machine take processor
  // time from the reader, which sets the pace.
  constexpr int kEnoughToKeepUp = 3;
  const int spare = static_cast<int>(std::thread::hardware_concurrency()) - 2;
  return std::clamp(spare, 1, kEnoughToKeepUp);
}

StoredSpectra::~StoredSpectra() {
  stopThreads();
  result_.close();
}

void StoredSpectra::stopThreads() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  freed_.notify_all();
  fetchedOne_.notify_all();
  parsed_.notify_all();
  if (reader_.joinable()) reader_.join();
  for (std::thread& t : parsers_)
    if (t.joinable()) t.join();
  parsers_.clear();
}

platform::Status StoredSpectra::open(platform::Connection& db) {
  openStatus_ = db.query(kStoredSpectraQuery, {}, &result_);
  if (!openStatus_.ok()) return openStatus_;
  batches_.resize(kBatches);
  for (Batch& batch : batches_) {
    batch.records.resize(kBatchRows);
    batch.intensities.resize(kBatchRows * kComparedPoints);
  }
  reader_ = std::thread(&StoredSpectra::fetchRows, this);
  for (int k = parserThreads(); k > 0; --k) parsers_.emplace_back(&StoredSpectra::parseRows, this);
  return openStatus_;
}

void StoredSpectra::fetchRows() {
  for (long long n = 0;; ++n) {
    Batch& batch = batches_[static_cast<std::size_t>(n) % kBatches];
    {
      std::unique_lock<std::mutex> lock(mutex_);
      freed_.wait(lock, [&] { return stopping_ || batch.state == BatchState::kFree; });
      if (stopping_) return;
    }
    // A free batch is the reader's alone. Its strings go back to the driver layer as buffers for
    // the next rows' values, so a long spectrum text is not allocated row after row.
    bool more = true;
    batch.rows = 0;
    while (batch.rows < kBatchRows && (more = result_.next())) {
      StoredRecord& row = batch.records[batch.rows];
      // Columns in select order: drivers need not allow them out of order.
      result_.swapText(kRaman, row.raman);
      result_.swapText(kId, row.id);
      result_.swapText(kName, row.name);
      result_.swapText(kImage, row.image);
      result_.swapText(kRpath, row.rpath);
      if (!(more = result_.status().ok())) break;
      ++batch.rows;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (batch.rows > 0) {
      batch.state = BatchState::kFetched;
      ++fetched_;
      fetchedOne_.notify_one();
    }
    if (!more) {
      readStatus_ = result_.status();
      finished_ = true;
      fetchedOne_.notify_all();
      parsed_.notify_all();
      return;
    }
  }
}

void StoredSpectra::parseRows() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    fetchedOne_.wait(lock, [&] { return stopping_ || toParse_ < fetched_ || finished_; });
    if (stopping_) return;
    if (toParse_ >= fetched_) {
      if (finished_) return;
      continue;
    }
    Batch& batch = batches_[static_cast<std::size_t>(toParse_++) % kBatches];
    batch.state = BatchState::kParsing;
    lock.unlock();
    parseBatch(batch);
    lock.lock();
    batch.state = BatchState::kParsed;
    // The caller waits for one particular batch, which may not be this one.
    parsed_.notify_one();
  }
}

void StoredSpectra::parseBatch(Batch& batch) {
  for (std::size_t r = 0; r < batch.rows; ++r)
    readSpectrumText(batch.records[r].raman, nullptr, batch.intensities.data() + r * kComparedPoints);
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
  freed_.notify_one();
}

bool StoredSpectra::next(double* intensities) {
  if (!openStatus_.ok()) return false;
  if (held_ && heldRow_ + 1 < held_->rows) {
    ++heldRow_;
  } else {
    releaseHeldBatch();
    Batch& batch = batches_[static_cast<std::size_t>(taken_) % kBatches];
    std::unique_lock<std::mutex> lock(mutex_);
    // When no parser has taken the batch the caller needs next, the caller parses it itself
    // rather than sleep until a parser wakes, takes it and wakes the caller in turn.
    if (toParse_ == taken_ && toParse_ < fetched_) {
      ++toParse_;
      batch.state = BatchState::kParsing;
      lock.unlock();
      parseBatch(batch);
      lock.lock();
      batch.state = BatchState::kParsed;
    }
    parsed_.wait(lock, [&] { return batch.state == BatchState::kParsed || (finished_ && taken_ >= fetched_); });
    if (batch.state != BatchState::kParsed) return false;
    held_ = &batch;
    heldRow_ = 0;
  }
  const double* parsed = held_->intensities.data() + heldRow_ * kComparedPoints;
  std::copy(parsed, parsed + kComparedPoints, intensities);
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
