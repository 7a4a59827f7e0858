#pragma once
// Files the identification keeps beside a database or in the user's cache folder (the model
// cache, the cache of parsed spectra), written so that no reader ever sees half of one and no planted link is followed.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/file_writer.h"
#include "formats/status.h"

namespace identification {

// Replaces the file `path` by `bytes`, whole or not at all, through celvane::FileWriter
// (formats/file_writer.h): a new file beside it, created exclusively (never through a link or into
// a file that exists) with the permissions a new file gets from the umask, written in full,
// synced to the disk and closed, every step checked, and only then renamed to `path`. On any
// failure the new file is removed, `path` is left as it was, and the Status names `path` and the
// system's reason ("The file ... could not be written: No space left on device").
celvane::Status replaceFile(const std::string& path, std::string_view bytes);

// Whether a replacement waits for its bytes to reach the disk before it takes the name.
enum class Durability {
  kSynced,         // a power cut leaves the old file or the new one whole
  kCheckedOnRead,  // the system writes it back when it will: for a file whose every part its
                   // reader checks against a digest, so that one torn by a power cut reads as
                   // damaged, not as other content
};

// The same replacement for a file written in pieces (the cache of parsed spectra, gigabytes
// long): begin() makes the new file as replaceFile does, write() and writeAt() add to it, commit()
// syncs (as `durability` says), closes and renames it. Destroyed uncommitted, or after any
// failure, it removes the new file and leaves `path` as it was.
class FileReplacement {
 public:
  static celvane::Expected<std::unique_ptr<FileReplacement>> begin(const std::string& path,
                                                                   Durability durability = Durability::kSynced);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Appends `bytes`; the first failure is kept and returned by commit().
  void write(std::string_view bytes) { file_.write(bytes); }
  // Writes `bytes` at `offset` of what was written so far.
  void writeAt(std::uint64_t offset, std::string_view bytes) { file_.writeAt(offset, bytes.data(), bytes.size()); }
  celvane::Status commit();

 private:
  FileReplacement(const std::string& path, Durability durability);
  std::string path_;
  celvane::FileWriter file_;
};

// Reads the regular file `path` whole when it holds at most `maxBytes` bytes
// (celvane::readFileBytes). A file that is larger is refused without reading any of it; so is one
// that is not a regular file (a folder, a device, a pipe), unopened. The Status says which: "The
// file ... holds N bytes, more than the M it may hold", "... is not a regular file", "... could
// not be opened: REASON".
celvane::Expected<std::string> readSmallFile(const std::string& path, std::uint64_t maxBytes);

}  // namespace identification
