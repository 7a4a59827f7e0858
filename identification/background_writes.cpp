/*
 * A mutex-guarded queue passes buffers from append() to one worker, which returns them through
 * spare_ for reuse. Producer, worker and finish() all wait on changed_ for different conditions,
 * so notifications wake every waiter.
 */
#include "identification/background_writes.h"

#include <utility>

namespace identification {

BackgroundWrites::BackgroundWrites(bool ownThread) {
  if (ownThread) thread_ = std::thread(&BackgroundWrites::run, this);
}

BackgroundWrites::~BackgroundWrites() {
  finish();
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BackgroundWrites::append(const Sink& sink, std::string& bytes) {
  if (bytes.empty()) return;
  if (!thread_.joinable()) {
    if (!sink(bytes)) failed_ = true;
    bytes.clear();
    return;
  }
  std::string room;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    // The piece being written has already left the queue, so with kWaiting at 2 up to three
    // buffers can be pending.
    changed_.wait(lock, [&] { return waiting_.size() < kWaiting; });
    waiting_.push_back({&sink, std::move(bytes)});
    if (!spare_.empty()) {
      room = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  changed_.notify_all();
  bytes = std::move(room);
  bytes.clear();
}

bool BackgroundWrites::finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return waiting_.empty() && !writing_; });
  return !failed_;
}

void BackgroundWrites::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
    // Reached empty only when stopping, so queued pieces are written before the thread exits.
    if (waiting_.empty()) return;
    Piece piece = std::move(waiting_.front());
    waiting_.pop_front();
    // Keeps finish() waiting while the sink runs unlocked and waiting_ may already be empty.
    writing_ = true;
    lock.unlock();
    const bool written = (*piece.sink)(piece.bytes);
    lock.lock();
    writing_ = false;
    // Never reset: one failure makes every later finish() return false, though later pieces still
    // reach their sinks.
    failed_ = failed_ || !written;
    if (spare_.size() < kWaiting) spare_.push_back(std::move(piece.bytes));
    changed_.notify_all();
  }
}

}  // namespace identification
