#include "settings/spectrum_text.h"

#include <cstring>

#include "settings/conversions.h"

namespace {

// The first CR LF in [p, end), or end.
const char* findCrLf(const char* p, const char* end) {
  while (p != end) {
    const auto* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
    if (!cr || cr + 1 == end) return end;
    if (cr[1] == '\n') return cr;
    p = cr + 1;
  }
  return end;
}

}  // namespace

// Spectrum texts are read for every stored spectrum of an identification, so this is a hot
// loop: memchr finds the separators, a number is converted only when someone wants it, and once
// no TAB is left the search for one is not repeated.
void readSpectrumText(std::string_view text, double* x, double* y, int points) {
  const char* p = text.data();
  const char* const end = p + text.size();
  bool tabsLeft = true;
  int i = 0;
  for (; i < points && p != end; ++i) {
    const char* tab = tabsLeft ? static_cast<const char*>(std::memchr(p, '\t', static_cast<std::size_t>(end - p)))
                               : nullptr;
    const char* lineEnd;
    if (!tab) {
      tabsLeft = false;
      lineEnd = findCrLf(p, end);
      if (x) x[i] = stringToNumber({p, static_cast<std::size_t>(lineEnd - p)});
      if (y) y[i] = 0;
    } else {
      lineEnd = findCrLf(tab + 1, end);
      if (x) x[i] = stringToNumber({p, static_cast<std::size_t>(tab - p)});
      if (y) y[i] = stringToNumber({tab + 1, static_cast<std::size_t>(lineEnd - tab - 1)});
    }
    p = lineEnd == end ? end : lineEnd + 2;
  }
  for (; i < points; ++i) {
    if (x) x[i] = 0;
    if (y) y[i] = 0;
  }
}
