#pragma once
// Files read whole into memory, within a bound: the inputs of the readers on this floor, and the
// files the floors above read as outside input (the library caches).

#include <cstddef>
#include <string>

#include "formats/status.h"

namespace celvane {

// What a read does with a file longer than its bound.
enum class Oversize {
  kRefuse,        // the file is refused (StatusCode::kTooLarge)
  kReadTheStart,  // its first bytes are read, the rest is left
};

// Which files a read takes. A folder is never read: it opens like a file on Linux and reads as
// nothing.
enum class FileKinds {
  kAnyButFolder,  // anything that opens as a stream: a regular file, a named pipe, a device
  kRegularOnly,   // regular files only; anything else is refused without being opened
};

// The bytes of the file at host path `hostPath`, at most `maxBytes` of them. Fails with
// StatusCode::kCannotRead for a file that cannot be opened or read or is not of `kinds`, and with
// kTooLarge for one longer than `maxBytes` under Oversize::kRefuse; a regular file is refused for
// its size before any of it is read. The messages name no file: each is what follows "The file
// <name> " in a sentence the caller makes, "could not be opened: REASON", "is not a regular file",
// "holds N bytes, more than the M it may hold", "could not be read: REASON" and the like, REASON
// being the system's text for the error.
Expected<std::string> readFileBytes(const std::string& hostPath, std::size_t maxBytes, Oversize oversize,
                                    FileKinds kinds = FileKinds::kAnyButFolder);

// The message for a read that failed with `code`, naming the file `shownName`: "Cannot open the
// file <name>" (kCannotRead), "The file <name> is larger than <maxBytes> bytes and was not read"
// (kTooLarge); empty for any other code.
std::string fileFailureMessage(StatusCode code, const std::string& shownName, std::size_t maxBytes);

}  // namespace celvane
