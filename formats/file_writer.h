#pragma once
// Writing a file whole or not at all. The bytes go to a new temporary file beside the target
// (its name + ".part", or ".part2", ... when that is taken), created exclusively, so never through
// a link planted there nor over another writer's file. commit() flushes and closes it, checking
// both (and syncs it to the disk between the two when the caller gives a way to), and renames it
// over the target. When anything fails, or the writer is dropped without a commit, the temporary
// file is removed and the target stays as it was (absent, or its old bytes).
//
// A full disk or a file-size limit shows as a failed write, flush or close (ENOSPC, EFBIG), and
// the Status says so: "cannot write NAME: REASON", NAME being what the caller calls the file and
// REASON the system's text for the error.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "formats/status.h"

namespace celvane {

// Makes the flushed bytes of `file` durable (fsync); returns 0, or the errno of the failure. The
// standard library has no such call, so a caller that may use the system's passes one.
using SyncFile = int (*)(std::FILE* file);

class FileWriter {
 public:
  // Starts writing the file at `hostPath` (a path of the host's file system); `name` is the file
  // as messages call it (empty: the host path). Without `sync` the bytes reach the disk when the
  // system writes them back, as any closed file's do.
  explicit FileWriter(std::string hostPath, std::string name = {}, SyncFile sync = nullptr);
  ~FileWriter();
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  // Appends bytes; after a failure further writes do nothing and commit() reports the first one.
  void write(const void* data, std::size_t size);
  void write(std::string_view bytes) { write(bytes.data(), bytes.size()); }
  // Writes over the bytes at `offset` of what was written so far (a header filled in once the
  // rest is known); later writes append again.
  void writeAt(std::uint64_t offset, const void* data, std::size_t size);
  // Puts the file in place; call once.
  Status commit();
  // The errno of the first failure (after a failed commit(): why it failed); 0 while all went well.
  int error() const { return error_; }

 private:
  void fail(int error);
  void discard();

  std::string hostPath_;
  std::string name_;
  std::string temporary_;
  SyncFile sync_;
  std::FILE* file_ = nullptr;
  int error_ = 0;
};

// Writes `bytes` as the whole file at `hostPath` (see FileWriter).
Status writeWholeFile(const std::string& hostPath, std::string_view bytes, const std::string& name = {});

}  // namespace celvane
