#pragma once
// The cache file of a trained open-set library (open_set_library.h), so that a library is
// trained once for every process that searches it (the window, each call of the batch command).
//
// The file (libraryCachePath(..., ".open-set")): kOpenSetCacheMagic, a digest of a fixed
// spectrum as this build prepares it, the library's version (library_version.h), its shape (OpenSetShape), its binary form
// (OpenSetLibrary::write) and an XXH3 digest of everything before it. It is written through
// replaceFile (safe_file.h): an exclusive temporary file beside it, synced, then renamed; never
// half, never through a link. It is read as outside input: its start first, and the shape it
// declares must fit the library on the connection (libraryBounds); the whole file is read only
// when its size is within what a library of that shape can take, and every count is checked
// against that shape and the bytes left. Anything wrong counts as no cache.

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/status.h"
#include "identification/library_cache_files.h"
#include "identification/library_version.h"
#include "identification/open_set_library.h"

namespace identification {

// Changes whenever the rejection rule's calibration, the model or the file layout change, so that
// a library cached by another version is trained again rather than misread. A change of the
// preprocessing is told by the digest of a fixed spectrum prepared, which the file carries.
inline constexpr std::string_view kOpenSetCacheMagic = "celvane-open-set-library 3\n";
inline constexpr const char* kOpenSetCacheExtension = ".open-set";

// The largest grid a cache is kept for: a library whose spectra have more points is trained in
// every process (a Raman detector has a few thousand pixels).
inline constexpr std::uint64_t kMaxCachedGridPoints = 65536;

// A digest of a fixed spectrum (two bands, a slope, a cosmic ray, noise) as this build prepares
// it: a cache made by a build whose preprocessing gives other numbers is of another version, so
// that a change of the preprocessing is never answered from a library prepared the old way.
std::uint64_t preparationProbe();

// The bytes of the cache file of `library` in the state `version`.
std::string openSetCacheBytes(const OpenSetLibrary& library, const LibraryVersion& version);

// The most bytes a cache file of a library of `shape` takes.
std::uint64_t maxOpenSetCacheBytes(const OpenSetShape& shape);

// Reads the cache file `path` into `library` and the version it was made for into `version`,
// for a library within `bounds`. Any fault leaves `library` untrained and says what it was.
celvane::Status readOpenSetCache(const std::string& path, const LibraryBounds& bounds, OpenSetLibrary* library,
                                 LibraryVersion* version);
// The version the cache file `path` was made for, from its head alone: what tells whether the
// file is worth reading. An error when the head is not of a cache for a library within `bounds`.
celvane::Expected<LibraryVersion> readOpenSetCacheVersion(const std::string& path, const LibraryBounds& bounds);
// The same for the file's bytes, already read.
celvane::Status readOpenSetCacheBytes(std::string_view bytes, const LibraryBounds& bounds, OpenSetLibrary* library,
                                      LibraryVersion* version);

}  // namespace identification
