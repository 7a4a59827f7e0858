#pragma once
// Appends buffers to their files on a thread of its own, in the order they are handed over, so
// that the thread that makes the bytes (the first search's caller, which sets its pace) does not
// wait while the system copies them into its page cache. At most kWaiting buffers wait at a time:
// a caller that gets ahead waits for the writes, so memory stays bounded. Where the process may
// use fewer than three processors the appends are made on the caller's thread: a thread more
// would only take turns with the reader and the caller.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace identification {

class BackgroundWrites {
 public:
  static constexpr std::size_t kWaiting = 2;
  // Writes `bytes` whole where it belongs; false when it could not.
  using Sink = std::function<bool(std::string_view bytes)>;

  explicit BackgroundWrites(bool ownThread);
  ~BackgroundWrites();
  BackgroundWrites(const BackgroundWrites&) = delete;
  BackgroundWrites& operator=(const BackgroundWrites&) = delete;

  // Hands `bytes` to `sink`, which must live until finish(); `bytes` comes back empty, with the
  // room of a buffer written before.
  void append(const Sink& sink, std::string& bytes);
  // Waits until every buffer handed over is written; false when a sink failed.
  bool finish();

 private:
  struct Piece {
    const Sink* sink;
    std::string bytes;
  };
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Piece> waiting_;
  std::vector<std::string> spare_;  // written buffers, for their room
  bool writing_ = false;
  bool stopping_ = false;
  bool failed_ = false;
  std::thread thread_;
};

}  // namespace identification
