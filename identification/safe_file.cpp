#include "identification/safe_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "formats/file_bytes.h"
#include "formats/file_writer.h"

namespace identification {

namespace {

// A cache that survives a power cut whole: its bytes are on the disk before its name is.
int syncToDisk(std::FILE* file) { return ::fsync(::fileno(file)) == 0 ? 0 : errno; }

}  // namespace

celvane::Status replaceFile(const std::string& path, std::string_view bytes) {
  celvane::FileWriter writer(path, path, &syncToDisk);
  writer.write(bytes);
  if (writer.commit().ok()) return {};
  return celvane::Status::error("The file " + path + " could not be written: " + std::strerror(writer.error()));
}

celvane::Expected<std::string> readSmallFile(const std::string& path, std::uint64_t maxBytes) {
  celvane::Expected<std::string> bytes =
      celvane::readFileBytes(path, static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, SIZE_MAX)),
                             celvane::Oversize::kRefuse, celvane::FileKinds::kRegularOnly);
  if (!bytes) return celvane::Status::error("The file " + path + " " + bytes.message());
  return bytes;
}

}  // namespace identification
