#include "formats/file_bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace celvane {
namespace {

namespace fs = std::filesystem;

// Bytes asked of the file at a time: most inputs are some tens of kilobytes.
constexpr std::size_t kChunkBytes = 1 << 16;

struct CloseFile {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

Status cannotRead(std::string what) { return Status::error(StatusCode::kCannotRead, std::move(what)); }

// `step` ("opened", "read") failed with the system's error `error`.
Status failed(const char* step, int error) {
  return cannotRead(std::string("could not be ") + step + ": " + std::strerror(error != 0 ? error : EIO));
}

Status tooLarge(std::uintmax_t size, std::size_t maxBytes) {
  return Status::error(StatusCode::kTooLarge, "holds " + std::to_string(size) + " bytes, more than the " +
                                                  std::to_string(maxBytes) + " it may hold");
}

// For a file whose size only shows as it is read (a pipe, a device, a file that grew).
Status tooLarge(std::size_t maxBytes) {
  return Status::error(StatusCode::kTooLarge, "holds more than the " + std::to_string(maxBytes) + " bytes it may hold");
}

}  // namespace

Expected<std::string> readFileBytes(const std::string& hostPath, std::size_t maxBytes, Oversize oversize,
                                    FileKinds kinds) {
  std::error_code ec;
  const fs::file_status status = fs::status(hostPath, ec);
  // What cannot be examined cannot be opened either, and for the same reason.
  if (ec) return failed("opened", ec.value());
  const bool regular = fs::is_regular_file(status);
  // Checked before opening: opening a named pipe waits for a writer.
  if (!regular && kinds == FileKinds::kRegularOnly) return cannotRead("is not a regular file");
  if (fs::is_directory(status)) return cannotRead("is a folder, not a file");

  std::string bytes;
  if (regular) {
    const std::uintmax_t size = fs::file_size(hostPath, ec);
    if (!ec && size > maxBytes && oversize == Oversize::kRefuse) return tooLarge(size, maxBytes);
    // Sized from the file, never from the bound.
    if (!ec) bytes.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(size, maxBytes)));
  }
  errno = 0;
  const std::unique_ptr<std::FILE, CloseFile> file(std::fopen(hostPath.c_str(), "rb"));
  if (!file) return failed("opened", errno);
  errno = 0;
  while (bytes.size() < maxBytes) {
    const std::size_t start = bytes.size(), wanted = std::min(kChunkBytes, maxBytes - start);
    bytes.resize(start + wanted);
    const std::size_t got = std::fread(bytes.data() + start, 1, wanted, file.get());
    bytes.resize(start + got);
    if (got < wanted) break;
  }
  // The file may have grown since its size was taken, or be a device that never ends.
  const bool more = oversize == Oversize::kRefuse && bytes.size() == maxBytes && std::fgetc(file.get()) != EOF;
  if (std::ferror(file.get())) return failed("read", errno);
  if (more) return tooLarge(maxBytes);
  return bytes;
}

std::string fileFailureMessage(StatusCode code, const std::string& shownName, std::size_t maxBytes) {
  if (code == StatusCode::kCannotRead) return "Cannot open the file " + shownName;
  if (code == StatusCode::kTooLarge)
    return "The file " + shownName + " is larger than " + std::to_string(maxBytes) + " bytes and was not read";
  return {};
}

}  // namespace celvane
