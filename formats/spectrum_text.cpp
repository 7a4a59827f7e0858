#include "formats/spectrum_text.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/conversions.h"
#include "formats/decimal_word.h"
#include "formats/line_classes.h"
#include "formats/number_reading.h"
#include "formats/number_text.h"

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
// Appends the text of an abscissa to the abscissae's text, followed by a TAB.
char* putAbscissaText(char* out, const char* from, std::size_t n) {
  std::memcpy(out, from, n);
  out[n] = '\t';
  return out + n + 1;
}

const char* readPoint(const char* p, const char* end, bool& tabsLeft, double* x, double* y, char** xText) {
  const char* tab = tabsLeft ? findTab(p, end) : nullptr;
  const char* lineEnd;
  if (!tab) {
    tabsLeft = false;
    lineEnd = findCrLf(p, end);
    if (xText) *xText = putAbscissaText(*xText, p, static_cast<std::size_t>(lineEnd - p));
    if (x) *x = stringToNumber({p, static_cast<std::size_t>(lineEnd - p)});
    if (y) *y = 0;
  } else {
    if (xText) *xText = putAbscissaText(*xText, p, static_cast<std::size_t>(tab - p));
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
template <bool wantX, bool wantY, bool wantXText>
bool readOrdinaryLine(const char*& p, double* x, double* y, char** xText) {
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
  if constexpr (wantXText) {
    // The TAB is among the sixteen bytes: copied whole, the text then ends just past it.
    std::memcpy(*xText, p, 16);
    *xText += tab + 1;
  }
  if constexpr (wantY) {
    const int point = std::countr_zero(points | crs) - number;
    *y = wordNumberValue(loadWord(p + number), length, point, negative);
  }
  p += cr + 2;
  return true;
}

// Points of the text into x[] and y[] (those wanted), as readSpectrumText describes. The
// reading position stays in a register: it is the one value each line waits for.
template <bool wantX, bool wantY, bool wantXText = false>
void readPoints(std::string_view text, double* x, double* y, int points, char** xText = nullptr) {
  const char* p = text.data();
  const char* const end = p + text.size();
  bool tabsLeft = true;
  // Where point i goes; no offset is applied to a null pointer.
  const auto xAt = [x](int i) { return wantX ? x + i : nullptr; };
  const auto yAt = [y](int i) { return wantY ? y + i : nullptr; };
  const auto rule = [&](int i) { p = readPoint(p, end, tabsLeft, xAt(i), yAt(i), wantXText ? xText : nullptr); };
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Lines starting before fastEnd have kSlack bytes of text (none do in a shorter text).
    const char* const fastEnd = end - p >= kSlack ? end - kSlack + 1 : p;
    for (; i < points && p < fastEnd; ++i)
      if (!readOrdinaryLine<wantX, wantY, wantXText>(p, xAt(i), yAt(i), xText)) rule(i);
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

void readSpectrumIntensities(std::string_view text, double* y, std::string* abscissaText, int points) {
  // Room for every abscissa's text and its TAB, and for the sixteen bytes the usual line copies.
  abscissaText->resize(text.size() + static_cast<std::size_t>(std::max(points, 0)) + 16);
  char* const start = abscissaText->data();
  char* out = start;
  readPoints<false, true, true>(text, nullptr, y, points, &out);
  abscissaText->resize(static_cast<std::size_t>(out - start));
}

namespace {

celvane::Status refusedLine(int line, std::string what) {
  return celvane::Status::error(celvane::StatusCode::kMalformed, std::move(what), line);
}

bool isSeparator(char c) { return c == '\t' || c == ',' || c == ';' || c == ' '; }

// A field of a line, shortened for a message.
std::string quoted(std::string_view field) {
  constexpr std::size_t kShown = 24;
  return "'" + std::string(field.substr(0, kShown)) + (field.size() > kShown ? "...'" : "'");
}

// Abscissae that must rise or fall throughout, told one at a time.
class Axis {
 public:
  // Why `x` cannot follow the abscissae so far; empty when it can.
  std::string add(double x) {
    std::string problem;
    if (count_ > 0) {
      const int direction = x > last_ ? 1 : x < last_ ? -1 : 0;
      if (direction == 0)
        problem = "the abscissa " + celvane::shortestText(x) + " repeats the one before it";
      else if (direction_ != 0 && direction != direction_)
        problem = "the abscissae do not " + std::string(direction_ > 0 ? "rise" : "fall") + " throughout: " +
                  celvane::shortestText(x) + " after " + celvane::shortestText(last_);
      direction_ = direction;
    }
    last_ = x;
    ++count_;
    return problem;
  }
  std::string countProblem() const {
    if (count_ >= kLeastSpectrumPoints) return {};
    return "only " + std::to_string(count_) + (count_ == 1 ? " point" : " points") + "; a spectrum has at least " +
           std::to_string(kLeastSpectrumPoints);
  }

 private:
  int count_ = 0;
  int direction_ = 0;
  double last_ = 0;
};

// A plain decimal at p: an optional '-', digits, and a point with digits after it, fifteen
// digits at most, so that the digits make a whole number a double holds exactly. Its value is
// that number divided by a power of ten, both exact, so the division rounds once, as a reading
// of the decimal to the nearest double does. Null where the text is not of that form.
const char* plainDecimal(const char* p, const char* end, double* value) {
  const bool negative = p != end && *p == '-';
  p += negative;
  std::uint64_t digits = 0;
  int count = 0, fraction = -1;
  for (; p != end; ++p) {
    if (*p >= '0' && *p <= '9') {
      digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
      ++count;
      if (fraction >= 0) ++fraction;
    } else if (*p == '.' && fraction < 0 && count > 0) {
      fraction = 0;
    } else {
      break;
    }
  }
  if (count == 0 || count > 15 || fraction == 0) return nullptr;
  const double magnitude = static_cast<double>(digits) / kPowersOfTen[std::max(fraction, 0)];
  *value = negative ? -magnitude : magnitude;
  return p;
}

// The columns rule for the usual text, as the workstation writes it: every line two plain
// decimals, a TAB between them, ended by CR LF (the last line may end with the text), the
// abscissae rising or falling throughout, enough points. For such a text the rule's reading
// gives exactly these points; false for any other text, which the rule itself then reads (with
// its messages for what is wrong).
bool readUsualColumns(std::string_view text, SpectrumPoints* out) {
  const char* p = text.data();
  const char* const end = p + text.size();
  out->x.clear();
  out->y.clear();
  out->x.reserve(text.size() / 12);
  out->y.reserve(text.size() / 12);
  int direction = 0;
  while (p != end) {
    double x = 0, y = 0;
    p = plainDecimal(p, end, &x);
    if (!p || p == end || *p != '\t') return false;
    p = plainDecimal(p + 1, end, &y);
    if (!p) return false;
    if (p != end) {
      if (end - p < 2 || p[0] != '\r' || p[1] != '\n') return false;
      p += 2;
    }
    if (!out->x.empty()) {
      const int step = x > out->x.back() ? 1 : x < out->x.back() ? -1 : 0;
      if (step == 0 || (direction != 0 && step != direction)) return false;
      direction = step;
    }
    out->x.push_back(x);
    out->y.push_back(y);
  }
  return out->x.size() >= static_cast<std::size_t>(kLeastSpectrumPoints);
}

celvane::Expected<SpectrumPoints> readColumns(std::string_view text) {
  // A UTF-8 byte order mark, which editors and spreadsheets on Windows put before the first
  // line, is no part of that line: taken as text it would make the first point a header line.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Spectra of a library are read so one after another: the usual text without the general
  // reading's work per field.
  if (SpectrumPoints usual; readUsualColumns(text, &usual)) return usual;
  SpectrumPoints points;
  Axis axis;
  int lineNumber = 0, firstWritten = 0, lastPoint = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
    ++lineNumber;
    // The fields: runs of characters between separators.
    std::string_view fields[2];
    int count = 0;
    for (std::size_t i = 0; i < line.size() && count < 2;) {
      if (isSeparator(line[i])) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < line.size() && !isSeparator(line[j])) ++j;
      fields[count++] = line.substr(i, j - i);
      i = j;
    }
    if (count == 0) continue;
    if (firstWritten == 0) firstWritten = lineNumber;
    const char lead = fields[0].front();
    const bool beginsWithNumber = (lead >= '0' && lead <= '9') || lead == '-' || lead == '+' || lead == '.';
    if (!beginsWithNumber) {
      if (points.x.empty()) continue;  // a header line
      return refusedLine(lineNumber, "the line does not begin with a number");
    }
    double value[2];
    for (int k = 0; k < count; ++k) {
      const std::optional<double> v = celvane::wholeNumber(fields[k], celvane::NumberRule::kTyped);
      if (!v || !std::isfinite(*v)) return refusedLine(lineNumber, quoted(fields[k]) + " is not a finite number");
      value[k] = *v;
    }
    if (count < 2) return refusedLine(lineNumber, "the line holds an abscissa without an intensity");
    if (std::string problem = axis.add(value[0]); !problem.empty()) return refusedLine(lineNumber, problem);
    points.x.push_back(value[0]);
    points.y.push_back(value[1]);
    lastPoint = lineNumber;
  }
  if (firstWritten == 0) return refusedLine(1, "the file holds no text");
  if (points.x.empty()) return refusedLine(firstWritten, "no line begins with a number");
  if (std::string problem = axis.countProblem(); !problem.empty()) return refusedLine(lastPoint, problem);
  return points;
}

}  // namespace

celvane::Expected<SpectrumPoints> readSpectrumPoints(std::string_view text, SpectrumTextRule rule, int points) {
  if (rule == SpectrumTextRule::kColumns) return readColumns(text);
  SpectrumPoints read;
  read.x.resize(static_cast<std::size_t>(std::max(points, 0)));
  read.y.resize(read.x.size());
  readSpectrumText(text, read.x.data(), read.y.data(), static_cast<int>(read.x.size()));
  return read;
}

SpectrumPoints allStoredPoints(std::string_view text) {
  std::size_t lines = 0;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find("\r\n", at)) != std::string_view::npos; at = end + 2) ++lines;
  if (at < text.size()) ++lines;
  return std::move(readSpectrumPoints(text, SpectrumTextRule::kStoredPoints, static_cast<int>(lines)).value());
}

namespace {

// How many of the 64 bytes at `p` are an LF after a CR (p[-1] is read too).
unsigned lineEndsIn64(const char* p) {
#ifdef __SSE2__
  // Each match is 0xFF, so subtracting it counts one in its byte; the byte sums are added up at
  // the end (at most 4 a byte), without a popcount instruction the baseline may lack.
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'), zero = _mm_setzero_si128();
  __m128i counts = zero;
  for (int k = 0; k < 64; k += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k - 1));
    counts = _mm_sub_epi8(counts, _mm_and_si128(_mm_cmpeq_epi8(here, lf), _mm_cmpeq_epi8(before, cr)));
  }
  const __m128i sums = _mm_sad_epu8(counts, zero);
  return static_cast<unsigned>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
#else
  unsigned ends = 0;
  for (int k = 0; k < 64; ++k) ends += static_cast<unsigned>((p[k] == '\n') & (p[k - 1] == '\r'));
  return ends;
#endif
}

}  // namespace

SpectrumTail spectrumTail(std::string_view text) {
  // Lines end at CR LF, as allStoredPoints counts them; a last line without one counts too. The
  // line ends are counted 64 bytes at a time without a branch per byte (every stored spectrum
  // of a library goes through here), and only the block holding the last one wanted is walked.
  const char* p = text.data();
  const std::size_t size = text.size();
  const auto wanted = static_cast<std::uint32_t>(kSpectrumTextPoints);
  SpectrumTail tail;
  std::size_t i = 1;
  while (tail.lines < wanted && i + 64 <= size) {
    const unsigned ends = lineEndsIn64(p + i);
    if (tail.lines + ends >= wanted) break;
    tail.lines += ends;
    i += 64;
  }
  for (; i < size && tail.lines < wanted; ++i)
    if (p[i] == '\n' && p[i - 1] == '\r' && ++tail.lines == wanted) {
      tail.rest = text.substr(i + 1);
      return tail;
    }
  // The text ended first: a last line without CR LF is a line of its own.
  if (tail.lines < wanted && size > 0 && !text.ends_with("\r\n")) ++tail.lines;
  return tail;
}

std::string spectrumAxisProblem(const std::vector<double>& x) {
  Axis axis;
  for (double v : x)
    if (std::string problem = axis.add(v); !problem.empty()) return problem;
  return axis.countProblem();
}

namespace {

// A number exactly as CStingtonumber reads it: an optional '-', digits with at most one point.
bool isPlainDecimal(std::string_view field) {
  if (!field.empty() && field.front() == '-') field.remove_prefix(1);
  bool digit = false, point = false;
  for (char c : field) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

}  // namespace

bool isWorkstationSpectrumText(std::string_view text) {
  if (text.empty()) return false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || !isPlainDecimal(line.substr(0, tab)) || !isPlainDecimal(line.substr(tab + 1)))
      return false;
    start = end + 2;
  }
  return true;
}

std::string workstationSpectrumText(const std::vector<double>& x, const std::vector<double>& y) {
  std::string text;
  const std::size_t n = std::min(x.size(), y.size());
  text.reserve(n * 24);
  for (std::size_t i = 0; i < n; ++i) {
    text += celvane::fixedText(x[i]);
    text += '\t';
    text += celvane::fixedText(y[i]);
    text += "\r\n";
  }
  return text;
}

bool sameAxis(const double* a, const double* b, int points) {
  for (int i = 0; i < points; ++i)
    if (!(std::abs(a[i] - b[i]) <= kSameAbscissa)) return false;
  return true;
}
