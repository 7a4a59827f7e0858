#pragma once
// Files read whole into memory, within a bound: the inputs of the readers on this floor.

#include <cstddef>
#include <string>

#include "formats/status.h"

namespace celvane {

// What a read does with a file longer than its bound.
enum class Oversize {
  kRefuse,        // the file is refused (StatusCode::kTooLarge)
  kReadTheStart,  // its first bytes are read, the rest is left
};

// The bytes of the file at host path `hostPath`, at most `maxBytes` of them. Fails with
// StatusCode::kCannotRead for a file that cannot be opened or read (a folder among them), and
// with kTooLarge for one longer than `maxBytes` under Oversize::kRefuse. The messages name no
// file: the caller knows the name it shows.
Expected<std::string> readFileBytes(const std::string& hostPath, std::size_t maxBytes, Oversize oversize);

// The message for a read that failed with `code`, naming the file `shownName`: "Cannot open the
// file <name>" (kCannotRead), "The file <name> is larger than <maxBytes> bytes and was not read"
// (kTooLarge); empty for any other code.
std::string fileFailureMessage(StatusCode code, const std::string& shownName, std::size_t maxBytes);

}  // namespace celvane
