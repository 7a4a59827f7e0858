// Any text as a spectrum text (a stored record's Raman column or an acquired file), read for as
// many points as the identification compares and for a few.

#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/spectrum_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<double> x(kSpectrumTextPoints), y(kSpectrumTextPoints);
  readSpectrumText(text, x.data(), y.data());
  readSpectrumText(text, nullptr, y.data(), 3);
  readSpectrumText(text, x.data(), nullptr, 1);
  return 0;
}
