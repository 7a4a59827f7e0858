#pragma once
// A 64-bit XXH3 digest of a text (a cache file's bytes, a spectrum text), by which damage to a
// cache file is seen.

#include <cstdint>
#include <string_view>

namespace identification {

std::uint64_t textDigest(std::string_view text);

}  // namespace identification
