/*
 * Bytes go to a temporary file beside the target, and commit() renames it over the target only
 * once everything has succeeded. The first error sticks: later writes do nothing, and commit()
 * reports it and removes the temporary file, as does destruction without a commit.
 */
#include "formats/file_writer.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

namespace celvane {
namespace {

// Temporary names tried beside one target before giving up: enough for the leftovers of many
// interrupted writes.
constexpr int kTemporaryNames = 100;

}  // namespace

FileWriter::FileWriter(std::string hostPath, std::string name, SyncFile sync)
    : hostPath_(std::move(hostPath)), name_(name.empty() ? hostPath_ : std::move(name)), sync_(sync) {
  // For "a.txt" the names run "a.txt.part", "a.txt.part2" up to "a.txt.part100"; only a taken name
  // leads to the next.
  for (int n = 1; n <= kTemporaryNames && !file_; ++n) {
    temporary_ = hostPath_ + ".part" + (n == 1 ? std::string() : std::to_string(n));
    // "x": created here and now, failing on any existing entry, a symbolic link included.
    file_ = std::fopen(temporary_.c_str(), "wbx");
    if (!file_ && errno != EEXIST) break;
  }
  if (!file_) {
    fail(errno);
    // Emptied so that discard() cannot remove an entry this writer did not create.
    temporary_.clear();
  }
}

FileWriter::~FileWriter() { discard(); }

void FileWriter::fail(int error) {
  // Zero means no error, so a failure that left errno unset is kept as EIO.
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

void FileWriter::write(const void* data, std::size_t size) {
  if (error_ != 0 || size == 0) return;
  errno = 0;
  if (std::fwrite(data, 1, size, file_) != size) fail(errno);
}

void FileWriter::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (error_ != 0 || size == 0) return;
  // The standard library seeks by a long.
  if (offset > static_cast<std::uint64_t>(LONG_MAX)) return fail(EOVERFLOW);
  errno = 0;
  if (std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0) return fail(errno);
  write(data, size);
  // Back to the end, so that the next write() appends instead of overwriting what follows the
  // patch.
  errno = 0;
  if (error_ == 0 && std::fseek(file_, 0, SEEK_END) != 0) fail(errno);
}

Status FileWriter::commit() {
  if (file_) {
    errno = 0;
    if (std::fflush(file_) != 0) fail(errno);
    if (sync_ && error_ == 0) {
      if (const int synced = sync_(file_); synced != 0) fail(synced);
    }
    errno = 0;
    const int closed = std::fclose(file_);
    // fclose releases the stream even when it fails, so discard() must not close it again.
    file_ = nullptr;
    if (closed != 0) fail(errno);
  }
  if (error_ == 0) {
    errno = 0;
    if (std::rename(temporary_.c_str(), hostPath_.c_str()) == 0) {
      temporary_.clear();
      return {};
    }
    fail(errno);
  }
  discard();
  return Status::error("cannot write " + name_ + ": " + std::strerror(error_));
}

void FileWriter::discard() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    std::remove(temporary_.c_str());
    temporary_.clear();
  }
}

Status writeWholeFile(const std::string& hostPath, std::string_view bytes, const std::string& name) {
  FileWriter writer(hostPath, name);
  writer.write(bytes);
  // A failed write needs no check before this, since commit() returns its error.
  return writer.commit();
}

}  // namespace celvane
