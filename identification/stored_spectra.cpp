#include "identification/stored_spectra.h"

#include <algorithm>
#include <utility>

#include "identification/nearest_spectrum.h"
#include "settings/spectrum_text.h"

namespace identification {

namespace {
enum Column { kRaman = 0, kId = 1, kName = 2, kImage = 3, kRpath = 4 };
// Rows fetched before the parsers are woken (fewer than kRowsAhead).
constexpr long long kWakeBatch = 4;
}  // namespace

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
  slots_.resize(kRowsAhead);
  for (Slot& slot : slots_) slot.intensities.resize(kComparedPoints);
  reader_ = std::thread(&StoredSpectra::fetchRows, this);
  for (int k = 0; k < kParsers; ++k) parsers_.emplace_back(&StoredSpectra::parseRows, this);
  return openStatus_;
}

void StoredSpectra::fetchRows() {
  for (long long n = 0;; ++n) {
    StoredRecord row;
    bool more = result_.next();
    if (more) {
      // Columns in select order: drivers need not allow them out of order.
      row.raman = result_.takeText(kRaman);
      row.id = result_.text(kId);
      row.name = result_.text(kName);
      row.image = result_.text(kImage);
      row.rpath = result_.text(kRpath);
      more = result_.status().ok();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (!more) {
      readStatus_ = result_.status();
      finished_ = true;
      fetchedOne_.notify_all();
      parsed_.notify_all();
      return;
    }
    Slot& slot = slots_[static_cast<std::size_t>(n) % kRowsAhead];
    if (slot.state != SlotState::kFree) {
      // Whatever is waiting to be parsed must be, or the slot may never come free.
      if (toParse_ < fetched_) fetchedOne_.notify_all();
      freed_.wait(lock, [&] { return stopping_ || slot.state == SlotState::kFree; });
    }
    if (stopping_) return;
    slot.record = std::move(row);
    slot.state = SlotState::kFetched;
    ++fetched_;
    // Waking a parser costs the reader about as much as a row's copy: wake them a few rows at a
    // time.
    const bool wake = fetched_ - toParse_ >= kWakeBatch;
    lock.unlock();
    if (wake) fetchedOne_.notify_all();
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
    Slot& slot = slots_[static_cast<std::size_t>(toParse_++) % kRowsAhead];
    slot.state = SlotState::kParsing;
    lock.unlock();
    readSpectrumText(slot.record.raman, nullptr, slot.intensities.data());
    lock.lock();
    slot.state = SlotState::kParsed;
    // The caller waits for one particular row, which may not be this one.
    parsed_.notify_all();
  }
}

bool StoredSpectra::next(double* intensities) {
  if (!openStatus_.ok()) return false;
  Slot* slot = &slots_[static_cast<std::size_t>(rows_) % kRowsAhead];
  {
    std::unique_lock<std::mutex> lock(mutex_);
    parsed_.wait(lock, [&] { return slot->state == SlotState::kParsed || (finished_ && rows_ >= fetched_); });
    if (slot->state != SlotState::kParsed) return false;
  }
  // The slot is the caller's until it is marked free again.
  std::copy(slot->intensities.begin(), slot->intensities.end(), intensities);
  current_ = std::move(slot->record);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    slot->state = SlotState::kFree;
  }
  freed_.notify_one();
  ++rows_;
  return true;
}

platform::Status StoredSpectra::status() const {
  if (!openStatus_.ok()) return openStatus_;
  std::lock_guard<std::mutex> lock(mutex_);
  return readStatus_;
}

}  // namespace identification
