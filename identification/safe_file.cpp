#include "identification/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace identification {

namespace {

std::string reason(int error) { return std::strerror(error); }

celvane::Status failure(const std::string& what, const std::string& path, int error) {
  return celvane::Status::error("The file " + path + " could not be " + what + ": " + reason(error));
}

// A name beside `path` that no other writer picks: the process, a counter and a random word.
std::string temporaryName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  thread_local std::mt19937_64 random{std::random_device{}()};
  char suffix[64];
  std::snprintf(suffix, sizeof suffix, ".%ld-%u-%016llx.part", static_cast<long>(::getpid()), counter++,
                static_cast<unsigned long long>(random()));
  return path + suffix;
}

// Writes every byte, going on after a short write or a signal.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

celvane::Expected<std::unique_ptr<FileReplacement>> FileReplacement::begin(const std::string& path) {
  std::string temporary;
  int fd = -1;
  // A name already taken (by an earlier run that died, or by a link someone planted) is never
  // opened: another name is tried.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = temporaryName(path);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return failure("written", path, errno);
  }
  if (fd < 0) return failure("written", path, EEXIST);
  return std::unique_ptr<FileReplacement>(new FileReplacement(path, std::move(temporary), fd));
}

FileReplacement::FileReplacement(std::string path, std::string temporary, int fd)
    : path_(std::move(path)), temporary_(std::move(temporary)), fd_(fd) {}

FileReplacement::~FileReplacement() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(temporary_.c_str());
}

void FileReplacement::write(std::string_view bytes) {
  if (!error_ && !writeAll(fd_, bytes)) error_ = errno;
}

void FileReplacement::writeAt(std::uint64_t offset, std::string_view bytes) {
  while (!error_ && !bytes.empty()) {
    const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error_ = n == 0 ? EIO : errno;
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      offset += static_cast<std::uint64_t>(n);
    }
  }
}

celvane::Status FileReplacement::commit() {
  // Each step must succeed; a write refused for a full disk or a size limit, or a failure only
  // reported at sync or close, leaves no file behind.
  if (!error_ && ::fsync(fd_) != 0) error_ = errno;
  if (::close(fd_) != 0 && !error_) error_ = errno;
  fd_ = -1;
  if (!error_ && ::rename(temporary_.c_str(), path_.c_str()) != 0) error_ = errno;
  if (error_) return failure("written", path_, error_);
  committed_ = true;
  return {};
}

celvane::Status replaceFile(const std::string& path, std::string_view bytes) {
  celvane::Expected<std::unique_ptr<FileReplacement>> file = FileReplacement::begin(path);
  if (!file) return file.status();
  (*file)->write(bytes);
  return (*file)->commit();
}

celvane::Expected<std::string> readSmallFile(const std::string& path, std::uint64_t maxBytes) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer before fstat could refuse it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return failure("opened", path, errno);
  struct stat info {};
  std::string bytes;
  celvane::Status status;
  if (::fstat(fd, &info) != 0) {
    status = failure("examined", path, errno);
  } else if (!S_ISREG(info.st_mode)) {
    status = celvane::Status::error("The file " + path + " is not a regular file");
  } else if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
    status = celvane::Status::error("The file " + path + " holds " + std::to_string(info.st_size) +
                                    " bytes, more than the " + std::to_string(maxBytes) + " it may hold");
  } else {
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        status = failure("read", path, errno);
        break;
      }
      if (n == 0) break;  // the file shrank meanwhile
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
  }
  ::close(fd);
  if (!status.ok()) return status;
  return bytes;
}

}  // namespace identification
