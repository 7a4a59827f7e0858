// Any text as a spectrum text (a stored record's Raman column or an acquired file), read for as
// many points as the identification compares and for a few, and as a spectrum file's text.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "formats/spectrum_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<double> x(kSpectrumTextPoints), y(kSpectrumTextPoints);
  readSpectrumText(text, x.data(), y.data());
  readSpectrumText(text, nullptr, y.data(), 3);
  readSpectrumText(text, x.data(), nullptr, 1);

  // As a spectrum file's text: what is read is a spectrum, what is refused has its line.
  const celvane::Expected<SpectrumPoints> points = readSpectrumPoints(text, SpectrumTextRule::kColumns);
  if (!points) {
    if (points.status().line() < 1 || points.message().empty()) std::abort();
    return 0;
  }
  if (points->x.size() != points->y.size() || !spectrumAxisProblem(points->x).empty()) std::abort();
  for (std::size_t i = 0; i < points->x.size(); ++i)
    if (!std::isfinite(points->x[i]) || !std::isfinite(points->y[i])) std::abort();
  return 0;
}
