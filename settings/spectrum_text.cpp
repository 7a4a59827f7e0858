#include "settings/spectrum_text.h"

#include "settings/conversions.h"

namespace {

// The first CR LF in [p, end), or end. Lines are a dozen bytes or two, too short for memchr's
// set-up to pay.
const char* findCrLf(const char* p, const char* end) {
  for (; p != end; ++p)
    if (*p == '\r' && p + 1 != end && p[1] == '\n') return p;
  return end;
}

const char* findTab(const char* p, const char* end) {
  for (; p != end; ++p)
    if (*p == '\t') return p;
  return nullptr;
}

}  // namespace

// Spectrum texts are read for every stored spectrum of an identification, so this is a hot
// loop: one pass over each line, the x number converted only when someone wants it, and once
// no TAB is left the search for one is not repeated.
void readSpectrumText(std::string_view text, double* x, double* y, int points) {
  const char* p = text.data();
  const char* const end = p + text.size();
  bool tabsLeft = true;
  int i = 0;
  for (; i < points && p != end; ++i) {
    const char* tab = tabsLeft ? findTab(p, end) : nullptr;
    const char* lineEnd;
    if (!tab) {
      tabsLeft = false;
      lineEnd = findCrLf(p, end);
      if (x) x[i] = stringToNumber({p, static_cast<std::size_t>(lineEnd - p)});
      if (y) y[i] = 0;
    } else {
      if (x) x[i] = stringToNumber({p, static_cast<std::size_t>(tab - p)});
      // The y text ends at the line's CR LF, and a CR stops the number's scan, so the number can
      // be read on the rest of the text and the search for the CR LF go on from where it
      // stopped.
      std::size_t stop;
      const double yv = stringToNumber({tab + 1, static_cast<std::size_t>(end - tab - 1)}, &stop);
      if (y) y[i] = yv;
      lineEnd = findCrLf(tab + 1 + stop, end);
    }
    p = lineEnd == end ? end : lineEnd + 2;
  }
  for (; i < points; ++i) {
    if (x) x[i] = 0;
    if (y) y[i] = 0;
  }
}
