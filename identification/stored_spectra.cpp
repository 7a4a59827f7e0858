#include "identification/stored_spectra.h"

#include <utility>

#include "settings/spectrum_text.h"

namespace identification {

namespace {
enum Column { kRaman = 0, kId = 1, kName = 2, kImage = 3, kRpath = 4 };
}  // namespace

StoredSpectra::~StoredSpectra() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (reader_.joinable()) reader_.join();
  result_.close();
}

platform::Status StoredSpectra::open(platform::Connection& db) {
  openStatus_ = db.query(kStoredSpectraQuery, {}, &result_);
  if (openStatus_.ok()) reader_ = std::thread(&StoredSpectra::fetchRows, this);
  return openStatus_;
}

void StoredSpectra::fetchRows() {
  for (;;) {
    StoredRecord row;
    bool more = result_.next();
    if (more) {
      // Columns in select order: drivers need not allow them out of order.
      row.raman = result_.text(kRaman);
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
      changed_.notify_all();
      return;
    }
    changed_.wait(lock, [this] { return stopping_ || ahead_.size() < kRowsAhead; });
    if (stopping_) return;
    ahead_.push_back(std::move(row));
    changed_.notify_all();
  }
}

bool StoredSpectra::next(double* intensities) {
  if (!openStatus_.ok()) return false;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !ahead_.empty() || finished_; });
    if (ahead_.empty()) return false;
    current_ = std::move(ahead_.front());
    ahead_.pop_front();
  }
  changed_.notify_all();
  readSpectrumText(current_.raman, nullptr, intensities);
  ++rows_;
  return true;
}

platform::Status StoredSpectra::status() const {
  if (!openStatus_.ok()) return openStatus_;
  std::lock_guard<std::mutex> lock(mutex_);
  return readStatus_;
}

}  // namespace identification
