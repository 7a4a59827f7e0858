// Any bytes as a cache file of the open-set library (identification/open_set_cache.h). The
// harness writes this build's preparation probe over the word after the magic and appends the
// digest the file ends with, so that mutations get past both to the parsers of the head, the
// library, its space and its classifier, checked against a library of 10,000 rows. A library
// that is read must place and rank a test spectrum without fault.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "identification/open_set_cache.h"
#include "identification/text_digest.h"

using namespace identification;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string file(reinterpret_cast<const char*>(data), size);
  const std::uint64_t probe = preparationProbe();
  if (file.size() >= kOpenSetCacheMagic.size() + sizeof probe)
    std::memcpy(file.data() + kOpenSetCacheMagic.size(), &probe, sizeof probe);
  const std::uint64_t digest = textDigest(file);
  file.append(reinterpret_cast<const char*>(&digest), sizeof digest);
  const LibraryBounds bounds{10000, 1 << 20, 4096};
  OpenSetLibrary library;
  LibraryVersion version;
  if (readOpenSetCacheBytes(file, bounds, &library, &version).ok()) {
    std::vector<double> x, y;
    for (int i = 0; i < 400; ++i) x.push_back(200 + 4.0 * i), y.push_back(100 + (i % 37) * 3.5);
    const OpenSetVerdict verdict = library.place(x, y);
    const std::vector<double> p = library.probabilities(verdict);
    for (std::size_t c = 0; c < p.size(); ++c) (void)library.nearestRow(verdict, static_cast<int>(c));
  }
  return 0;
}
