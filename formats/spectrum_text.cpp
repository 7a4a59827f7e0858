#include "formats/spectrum_text.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/conversions.h"
#include "formats/decimal_word.h"
#include "formats/line_classes.h"
#include "formats/number_reading.h"

namespace {

using namespace settings_detail;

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

// One point by the rule itself, for any text at p (not at its end); returns where the rest
// begins: just past the CR LF that ends the point, or the end of the text. `tabsLeft` turns
// false once no TAB follows, so that the search for one is not repeated.
const char* readPoint(const char* p, const char* end, bool& tabsLeft, double* x, double* y) {
  const char* tab = tabsLeft ? findTab(p, end) : nullptr;
  const char* lineEnd;
  if (!tab) {
    tabsLeft = false;
    lineEnd = findCrLf(p, end);
    if (x) *x = stringToNumber({p, static_cast<std::size_t>(lineEnd - p)});
    if (y) *y = 0;
  } else {
    if (x) *x = stringToNumber({p, static_cast<std::size_t>(tab - p)});
    // The y text ends at the line's CR LF, and a CR stops the number's scan, so the number can
    // be read on the rest of the text and the search for the CR LF go on from where it stopped.
    std::size_t stop;
    const double yv = stringToNumber({tab + 1, static_cast<std::size_t>(end - tab - 1)}, &stop);
    if (y) *y = yv;
    lineEnd = findCrLf(tab + 1 + stop, end);
  }
  return lineEnd == end ? end : lineEnd + 2;
}

// Text the fast reading of a line may look at from the line's start: sixteen bytes of classes,
// the CR LF after them, and the eight bytes of the y number, which starts at most seventeen
// bytes in.
constexpr std::ptrdiff_t kSlack = 32;

// The usual line, "x TAB y CR LF" with the TAB among its first sixteen bytes and y a number of
// at most seven digits and points, at most one of them a point, taken apart from the classes of
// its bytes: the rule reads just this (x before the first TAB, y after it up to the CR, which
// ends the number, then the CR LF). False, with p unchanged, for any other line: the rule
// itself then takes it. Needs kSlack bytes of text from p.
template <bool wantX, bool wantY>
bool readOrdinaryLine(const char*& p, double* x, double* y) {
  const LineClasses m = classifyLine(p);
  // A bit past the sixteen stands for "none"; p[16] may still be the CR.
  const std::uint32_t crs = m.crs | 0x10000u, tabs = m.tabs | 0x10000u;
  const int cr = std::countr_zero(crs);
  const int tab = std::countr_zero(tabs);
  const bool negative = p[tab + 1] == '-';
  const int number = tab + 1 + negative;
  const int length = cr - number;  // negative when the TAB (or its minus) is not before the CR
  // The y text's bits, from the number's first character up to the CR: those above the TAB,
  // less the lowest of them when it is the minus, and below the CR.
  const std::uint32_t aboveTab = ~(tabs ^ (tabs - 1));
  const std::uint32_t span = aboveTab & (aboveTab - negative) & (crs - 1) & ~crs;
  const std::uint32_t points = m.points & span;
  std::uint16_t crLf;
  std::memcpy(&crLf, p + cr, sizeof crLf);
  const bool ordinary = static_cast<unsigned>(length) < 8 && (span & ~m.digitsOrPoints) == 0 &&
                        (points & (points - 1)) == 0 && crLf == ('\n' << 8 | '\r');
  if (!ordinary) return false;
  if constexpr (wantX) *x = stringToNumber({p, static_cast<std::size_t>(tab)});
  if constexpr (wantY) {
    const int point = std::countr_zero(points | crs) - number;
    *y = wordNumberValue(loadWord(p + number), length, point, negative);
  }
  p += cr + 2;
  return true;
}

// Points of the text into x[] and y[] (those wanted), as readSpectrumText describes. The
// reading position stays in a register: it is the one value each line waits for.
template <bool wantX, bool wantY>
void readPoints(std::string_view text, double* x, double* y, int points) {
  const char* p = text.data();
  const char* const end = p + text.size();
  bool tabsLeft = true;
  // Where point i goes; no offset is applied to a null pointer.
  const auto xAt = [x](int i) { return wantX ? x + i : nullptr; };
  const auto yAt = [y](int i) { return wantY ? y + i : nullptr; };
  const auto rule = [&](int i) { p = readPoint(p, end, tabsLeft, xAt(i), yAt(i)); };
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Lines starting before fastEnd have kSlack bytes of text (none do in a shorter text).
    const char* const fastEnd = end - p >= kSlack ? end - kSlack + 1 : p;
    for (; i < points && p < fastEnd; ++i)
      if (!readOrdinaryLine<wantX, wantY>(p, xAt(i), yAt(i))) rule(i);
  }
  for (; i < points && p != end; ++i) rule(i);
  for (; i < points; ++i) {
    if constexpr (wantX) x[i] = 0;
    if constexpr (wantY) y[i] = 0;
  }
}

}  // namespace

// Spectrum texts are read for every stored spectrum of an identification, so this is a hot
// loop: the usual line is taken apart at once from the classes of its bytes, without a scan and
// without a branch that depends on its digits; the x number is converted only when someone
// wants it, and once no TAB is left the search for one is not repeated.
void readSpectrumText(std::string_view text, double* x, double* y, int points) {
  if (x && y) {
    readPoints<true, true>(text, x, y, points);
  } else if (x) {
    readPoints<true, false>(text, x, y, points);
  } else if (y) {
    readPoints<false, true>(text, x, y, points);
  }
}

namespace {

celvane::Status refusedLine(int line, const char* what) {
  return celvane::Status::error(celvane::StatusCode::kMalformed, what, line);
}

celvane::Expected<SpectrumPoints> readLines(std::string_view text) {
  SpectrumPoints points;
  int lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    line.remove_prefix(first);
    const std::optional<celvane::NumberInText> x = celvane::readNumber(line, celvane::NumberRule::kCDecimal);
    if (!x) return refusedLine(lineNumber, "a spectrum line begins with its abscissa");
    std::string_view rest = line.substr(x->end);
    const std::size_t gap = rest.find_first_not_of(" \t");
    if (gap == 0 || gap == std::string_view::npos)
      return refusedLine(lineNumber, "the abscissa is not followed by an intensity");
    const std::optional<celvane::NumberInText> y = celvane::readNumber(rest.substr(gap), celvane::NumberRule::kCDecimal);
    if (!y) return refusedLine(lineNumber, "the abscissa is not followed by an intensity");
    points.x.push_back(x->value);
    points.y.push_back(y->value);
  }
  if (points.x.empty()) return refusedLine(0, "the file holds no spectrum line");
  return points;
}

}  // namespace

celvane::Expected<SpectrumPoints> readSpectrumPoints(std::string_view text, SpectrumTextRule rule, int points) {
  if (rule == SpectrumTextRule::kLines) return readLines(text);
  SpectrumPoints read;
  read.x.resize(static_cast<std::size_t>(std::max(points, 0)));
  read.y.resize(read.x.size());
  readSpectrumText(text, read.x.data(), read.y.data(), static_cast<int>(read.x.size()));
  return read;
}
