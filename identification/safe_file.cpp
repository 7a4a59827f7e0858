/*
 * Puts the path into the messages of failed writes and reads, and runs file replacements in steps.
 * A replacement goes through begin(), its writes, then commit(); replaceFile() does all three in
 * one call. An error present once the writer is constructed stops begin(), while later ones come
 * out of commit().
 */
#include "identification/safe_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "formats/file_bytes.h"

namespace identification {

namespace {

// A cache that survives a power cut whole: its bytes are on the disk before its name is.
int syncToDisk(std::FILE* file) { return ::fsync(::fileno(file)) == 0 ? 0 : errno; }

celvane::Status notWritten(const std::string& path, int error) {
  return celvane::Status::error("The file " + path + " could not be written: " + std::strerror(error));
}

}  // namespace

FileReplacement::FileReplacement(const std::string& path, Durability durability)
    : path_(path), file_(path, path, durability == Durability::kSynced ? &syncToDisk : nullptr) {}

celvane::Expected<std::unique_ptr<FileReplacement>> FileReplacement::begin(const std::string& path,
                                                                          Durability durability) {
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<FileReplacement> file(new FileReplacement(path, durability));
  if (file->file_.error() != 0) return notWritten(path, file->file_.error());
  return file;
}

celvane::Status FileReplacement::commit() {
  if (file_.commit().ok()) return {};
  return notWritten(path_, file_.error());
}

celvane::Status replaceFile(const std::string& path, std::string_view bytes) {
  celvane::Expected<std::unique_ptr<FileReplacement>> file = FileReplacement::begin(path);
  if (!file) return file.status();
  (*file)->write(bytes);
  return (*file)->commit();
}

celvane::Expected<std::string> readSmallFile(const std::string& path, std::uint64_t maxBytes) {
  // The limit is clamped before the cast: with a 32-bit size_t, 2^32 + 10 would otherwise shrink
  // to 10.
  celvane::Expected<std::string> bytes =
      celvane::readFileBytes(path, static_cast<std::size_t>(std::min<std::uint64_t>(maxBytes, SIZE_MAX)),
                             celvane::Oversize::kRefuse, celvane::FileKinds::kRegularOnly);
  // The reader's message follows the path directly, so it has to read as the rest of the sentence.
  if (!bytes) return celvane::Status::error("The file " + path + " " + bytes.message());
  return bytes;
}

}  // namespace identification
