/*
 * Hashes by length, so zero bytes inside the text count too.
 */
#include "identification/text_digest.h"

#include <xxhash.h>

namespace identification {

std::uint64_t textDigest(std::string_view text) { return XXH3_64bits(text.data(), text.size()); }

}  // namespace identification
