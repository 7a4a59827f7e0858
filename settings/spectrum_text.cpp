#include "settings/spectrum_text.h"

#include <bit>
#include <cstring>

#include "settings/conversions.h"
#include "settings/decimal_word.h"

namespace {

// The first CR LF in [p, end), or end. Lines are a dozen bytes or two, too short for memchr's
// set-up to pay.
const char* findCrLf(const char* p, const char* end) {
  for (; p != end; ++p)
    if (*p == '\r' && p + 1 != end && p[1] == '\n') return p;
  return end;
}

// The first TAB in [p, end), or null; it may lie lines ahead.
const char* findTab(const char* p, const char* end) {
  return static_cast<const char*>(std::memchr(p, '\t', static_cast<std::size_t>(end - p)));
}

// The usual line, "x TAB y CR LF" within sixteen bytes, the TAB among its first eight and y a
// short number, read with word loads only. The next line's start is found from the first CR of
// this one, apart from the numbers, so that one line's reading need not wait for the previous
// one's: the lines overlap in the processor. False, with p unchanged, for any other line: the
// general reading then takes it. Needs 24 bytes of text from p, more than such a line spans.
bool readOrdinaryLine(const char*& p, double* x, double* y) {
  using namespace settings_detail;
  const std::uint64_t first = loadWord(p), second = loadWord(p + 8);
  const int crFirst = std::countr_zero(bytesEqual(first, '\r')) / 8;  // 8 when none
  const int cr = crFirst < 8 ? crFirst : 8 + std::countr_zero(bytesEqual(second, '\r')) / 8;
  const std::uint64_t tabs = bytesEqual(first, '\t');
  if (cr == 16 || !tabs || p[cr + 1] != '\n') return false;
  const char* const tab = p + std::countr_zero(tabs) / 8;
  const bool negative = tab[1] == '-';
  const char* const number = tab + 1 + negative;
  double yv;
  std::size_t length;
  // The y number must end at that CR: then the line's CR LF is the first after it.
  if (!shortNumber(number, negative, &yv, &length) || number + length != p + cr) return false;
  if (x) *x = stringToNumber({p, static_cast<std::size_t>(tab - p)});
  if (y) *y = yv;
  p += cr + 2;
  return true;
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
    if constexpr (std::endian::native == std::endian::little) {
      if (end - p >= 24 && readOrdinaryLine(p, x ? x + i : nullptr, y ? y + i : nullptr)) continue;
    }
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
