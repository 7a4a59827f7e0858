// Any text as a JCAMP-DX file. A block that reads is written out and read again: the second
// reading must give the very points of the first.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "formats/jcamp_dx.h"

namespace {

// Equal as numbers, -0 and 0 alike; the reader gives no NaN.
bool samePoints(const std::vector<double>& a, const std::vector<double>& b) { return a == b; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const jcamp::ReadResult first = jcamp::read(text);
  if (!first.ok) {
    if (first.line < 1 || first.error.empty()) std::abort();
    return 0;
  }
  const jcamp::Spectrum& s = first.spectrum;
  if (s.x.size() != s.y.size() || s.x.empty()) std::abort();
  for (std::size_t i = 0; i < s.x.size(); ++i)
    if (!std::isfinite(s.x[i]) || !std::isfinite(s.y[i])) std::abort();
  const jcamp::ReadResult again = jcamp::read(jcamp::write(s));
  if (!again.ok || !samePoints(again.spectrum.x, s.x) || !samePoints(again.spectrum.y, s.y)) std::abort();
  return 0;
}
