#pragma once
// A file whose reading is a chosen moment, for tests that change the world just then.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace faults {

// A file whose reading is a chosen moment: a named pipe, which a thread of its own opens for
// writing (that waits until the workstation opens it for reading), then runs `atRead` and writes
// `content`.
class FileReadMoment {
 public:
  FileReadMoment(const std::string& hostPath, std::string content, std::function<void()> atRead)
      : path_(hostPath) {
    ready_ = ::mkfifo(hostPath.c_str(), 0600) == 0;
    if (!ready_) return;
    writer_ = std::thread([this, content = std::move(content), atRead = std::move(atRead)] {
      {
        std::ofstream out(path_, std::ios::binary);
        atRead();
        out << content;
      }
      written_ = true;
    });
  }
  ~FileReadMoment() {
    release();
    std::filesystem::remove(path_);
  }
  bool ready() const { return ready_; }
  // After the file was read: the pipe becomes a plain file of `content`.
  void becomeFile(const std::string& content) {
    release();
    std::filesystem::remove(path_);
    std::ofstream(path_, std::ios::binary) << content;
  }

 private:
  // Waits for the writer; one whose pipe was never read is let go by a reader that does not wait
  // and is kept open until the writer is done.
  void release() {
    if (!writer_.joinable()) return;
    const int reader = written_ ? -1 : ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
    writer_.join();
    if (reader >= 0) ::close(reader);
  }

  std::string path_;
  bool ready_ = false;
  std::atomic<bool> written_{false};
  std::thread writer_;
};

}  // namespace faults
