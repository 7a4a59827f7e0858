// Any text through the text-to-number conversion: every form must agree, and the number must be
// the number of the part of the text the scan took.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/conversions.h"

namespace {

bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t stop = 0;
  const double value = stringToNumber(text, &stop);
  if (stop > text.size()) std::abort();
  if (!same(value, stringToNumber(text))) std::abort();
  if (!same(value, CStingtonumber(std::string(text)))) std::abort();
  if (!same(value, stringToNumber(text.substr(0, stop)))) std::abort();
  return 0;
}
