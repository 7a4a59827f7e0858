#include "formats/file_bytes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace celvane {

Expected<std::string> readFileBytes(const std::string& hostPath, std::size_t maxBytes, Oversize oversize) {
  std::error_code ec;
  // A folder opens like a file on Linux and reads as nothing.
  if (std::filesystem::is_directory(hostPath, ec)) return Status::error(StatusCode::kCannotRead, "a folder, not a file");
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return Status::error(StatusCode::kCannotRead, "the file cannot be opened");
  const auto tooLarge = [&] {
    return Status::error(StatusCode::kTooLarge, "the file holds more than " + std::to_string(maxBytes) + " bytes");
  };
  std::string bytes;
  // Sized from the file where it tells its size (not a pipe or a device), never from the bound:
  // most inputs are some tens of kilobytes.
  const std::uintmax_t size = std::filesystem::file_size(hostPath, ec);
  if (!ec) {
    if (size > maxBytes && oversize == Oversize::kRefuse) return tooLarge();
    bytes.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(size, maxBytes)));
  }
  char chunk[1 << 16];
  while (bytes.size() < maxBytes) {
    in.read(chunk, static_cast<std::streamsize>(std::min(sizeof chunk, maxBytes - bytes.size())));
    bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    if (!in) break;
  }
  if (in.bad()) return Status::error(StatusCode::kCannotRead, "the file cannot be read");
  // The file may have grown, or be a device that never ends.
  if (oversize == Oversize::kRefuse && bytes.size() == maxBytes && in && in.peek() != std::ifstream::traits_type::eof())
    return tooLarge();
  return bytes;
}

std::string fileFailureMessage(StatusCode code, const std::string& shownName, std::size_t maxBytes) {
  if (code == StatusCode::kCannotRead) return "Cannot open the file " + shownName;
  if (code == StatusCode::kTooLarge)
    return "The file " + shownName + " is larger than " + std::to_string(maxBytes) + " bytes and was not read";
  return {};
}

}  // namespace celvane
