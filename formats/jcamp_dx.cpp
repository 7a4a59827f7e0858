#include "formats/jcamp_dx.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "formats/number_reading.h"
#include "formats/number_text.h"

namespace jcamp {
namespace {

// Lines of the file are at most this long ("lines of 80 characters or fewer").
constexpr std::size_t kMaxLine = 80;
// Values one table line may give once its repeat counts are expanded: far more than any spectrum
// holds, and little enough to keep a lying count from filling memory.
constexpr double kMostValuesPerLine = 1 << 20;
// Points one block may hold: some thousand times a CCD's, and few enough that the table's
// abscissae and ordinates fit in memory. ##NPOINTS= is held to it before it is taken as a count.
constexpr double kMostPoints = 1 << 22;

// Record values are one line: a line end inside would start a new record.
std::string oneLine(std::string s) {
  std::replace(s.begin(), s.end(), '\r', ' ');
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Evenly spaced when every abscissa is exactly what a reader computes from FIRSTX, LASTX and
// NPOINTS: only then does X++(Y..Y) give back the very points written.
bool evenlySpaced(const std::vector<double>& x) {
  const std::size_t n = x.size();
  if (n < 2) return false;
  const double delta = (x.back() - x.front()) / static_cast<double>(n - 1);
  if (delta == 0.0) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (x.front() + static_cast<double>(i) * delta != x[i]) return false;
  return true;
}

// ---- reading ----------------------------------------------------------------------------

struct Line {
  int number;
  std::string_view text;
};

struct Record {
  std::string label;       // as written, trimmed
  std::string normalized;  // as compared
  std::string value;       // the text after '=' on the record's own line, trimmed
  int line = 0;
  std::vector<Line> data;  // the lines after it up to the next record
};

struct Fault {
  int line;
  std::string error;
};

// Records whose following lines hold a table of numbers.
bool isTableLabel(const std::string& normalized) {
  return normalized == "XYDATA" || normalized == "XYPOINTS" || normalized == "PEAKTABLE" ||
         normalized == "RADATA" || normalized == "NTUPLES" || normalized == "DATATABLE";
}

std::vector<Line> splitLines(std::string_view text) {
  std::vector<Line> lines;
  int number = 1;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n' || text[i] == '\r') {
      lines.push_back({number++, text.substr(start, i - start)});
      if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // A final line end closes the last line; it does not open another one.
  if (lines.size() > 1 && lines.back().text.empty()) lines.pop_back();
  return lines;
}

// "$$" begins a comment that runs to the end of the line.
std::string_view withoutComment(std::string_view line) {
  const std::size_t at = line.find("$$");
  return at == std::string_view::npos ? line : line.substr(0, at);
}

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; }

// An AFFN number at the start of `s`; sets `used` to the characters taken. In a compressed table
// an 'E' or 'e' right after the digits is the SQZ digit +5 or -5 of the next value, not an
// exponent, unless a sign follows it (which no SQZ digit is followed by). The digits are read
// without the exponent first: read with it, "320E693" (320, then SQZ 5693) is beyond a double.
std::optional<double> affnNumber(std::string_view s, std::size_t* used, bool compressed = false) {
  std::optional<celvane::NumberInText> n = celvane::readNumber(s, celvane::NumberRule::kAffnWithoutExponent);
  const std::size_t e = n ? n->end : 0;
  const bool signedExponent = e + 1 < s.size() && (s[e] == 'E' || s[e] == 'e') && (s[e + 1] == '+' || s[e + 1] == '-');
  if (!compressed || signedExponent) n = celvane::readNumber(s, celvane::NumberRule::kAffn);
  if (!n) return std::nullopt;
  *used = n->end;
  return n->value;
}

// Whether a table line uses the compressed forms: any SQZ, DIF or DUP character but 'E' and 'e',
// which alone cannot tell an SQZ digit from an AFFN exponent.
bool hasCompressedForm(std::string_view line) {
  for (char c : line)
    if (c != 'E' && c != 'e' && (c == '@' || c == '%' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 's'))) return true;
  return false;
}

// One value of an XYDATA line and how it was written.
enum class Form { kAbsolute, kDifference };
struct Token {
  double value;
  Form form;
};

// The compressed forms of ASDF: SQZ '@', 'A'..'I', 'a'..'i' stand for a first digit 0..9 with
// its sign (+1..+9, -1..-9); DIF '%', 'J'..'R', 'j'..'r' likewise for a difference from the
// previous ordinate; DUP 'S'..'Z', 's' for a repeat count 1..9 of the previous value.
int sqzDigit(char c) {
  if (c == '@') return 0;
  if (c >= 'A' && c <= 'I') return c - 'A' + 1;
  if (c >= 'a' && c <= 'i') return -(c - 'a' + 1);
  return 99;
}
int difDigit(char c) {
  if (c == '%') return 0;
  if (c >= 'J' && c <= 'R') return c - 'J' + 1;
  if (c >= 'j' && c <= 'r') return -(c - 'j' + 1);
  return 99;
}
int dupDigit(char c) {
  if (c >= 'S' && c <= 'Z') return c - 'S' + 1;
  if (c == 's') return 9;
  return 0;
}

// The rest of a compressed number after its lead character: digits and at most one point.
// Nothing when the digits make a number beyond a double's range.
std::optional<double> compressedNumber(int lead, std::string_view s, std::size_t* used) {
  std::string text = std::to_string(std::abs(lead));
  std::size_t i = 0;
  while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) text += s[i++];
  const std::optional<celvane::NumberInText> n = celvane::readNumber(text, celvane::NumberRule::kAffnWithoutExponent);
  if (!n) return std::nullopt;
  *used = n->end - 1;
  return lead < 0 ? -n->value : n->value;
}

constexpr const char* kOutOfRange = "a value beyond the range of numbers";

// The values of one XYDATA line, DUP counts expanded (a repeated difference stays a difference).
std::optional<std::vector<Token>> tokens(std::string_view s, bool compressed, std::string* error) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (isSeparator(c)) {
      ++i;
      continue;
    }
    std::size_t used = 0;
    const int sqz = sqzDigit(c), dif = difDigit(c);
    if (sqz != 99 || dif != 99) {
      const std::optional<double> v = compressedNumber(sqz != 99 ? sqz : dif, s.substr(i + 1), &used);
      if (!v) {
        *error = kOutOfRange;
        return std::nullopt;
      }
      out.push_back({*v, sqz != 99 ? Form::kAbsolute : Form::kDifference});
      i += 1 + used;
    } else if (int d = dupDigit(c); d != 0) {
      if (out.empty()) {
        *error = "a repeat count (DUP) with no value before it";
        return std::nullopt;
      }
      // A repeat count is bounded before anything is repeated: one line of a file must not ask
      // for more values than any spectrum holds.
      const double count = compressedNumber(d, s.substr(i + 1), &used).value_or(kMostValuesPerLine + 1);
      if (!(count >= 1 && count + static_cast<double>(out.size()) <= kMostValuesPerLine)) {
        *error = "a repeat count (DUP) out of range";
        return std::nullopt;
      }
      for (int k = 1; k < static_cast<int>(count); ++k) out.push_back(out.back());
      i += 1 + used;
    } else if (std::optional<double> v = affnNumber(s.substr(i), &used, compressed)) {
      out.push_back({*v, Form::kAbsolute});
      i += used;
    } else {
      *error = c == '?' ? std::string("a missing value '?' in the table")
                        : "'" + std::string(1, c) + "' is not part of a number";
      return std::nullopt;
    }
  }
  return out;
}

std::optional<double> numberValue(const Record& r) {
  std::size_t used = 0;
  std::string_view v = trim(r.value);
  std::optional<double> n = affnNumber(v, &used);
  if (!n || trim(v.substr(used)).size() != 0) return std::nullopt;
  return n;
}

std::string formOf(std::string_view value) {
  std::string form;
  for (char c : value)
    if (c != ' ' && c != '\t') form += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return form;
}

struct Scale {
  double xFactor = 1.0;
  double yFactor = 1.0;
  std::optional<double> firstX, lastX, nPoints;
};

// ##XYDATA=(X++(Y..Y)): every line gives the abscissa of its first ordinate, then ordinates at
// successive points; the abscissa of point i is FIRSTX + i (LASTX - FIRSTX) / (NPOINTS - 1).
std::optional<Fault> readXyData(const Record& table, const Scale& scale, Spectrum& s) {
  if (!scale.firstX || !scale.lastX || !scale.nPoints)
    return Fault{table.line, "##XYDATA= needs ##FIRSTX=, ##LASTX= and ##NPOINTS= before it"};
  const double n = *scale.nPoints;
  const double delta = n > 1 ? (*scale.lastX - *scale.firstX) / (n - 1) : 0.0;
  // The points, and the check value a last line in DIF form repeats: lines that give more are
  // refused as they come, before they fill memory.
  const std::size_t most = static_cast<std::size_t>(n) + 1;
  bool previousEndedInDif = false;
  bool compressed = false;
  for (const Line& line : table.data) compressed = compressed || hasCompressedForm(withoutComment(line.text));
  for (const Line& line : table.data) {
    std::string_view text = trim(withoutComment(line.text));
    if (text.empty()) continue;
    std::string error;
    std::optional<std::vector<Token>> values = tokens(text, compressed, &error);
    if (!values) return Fault{line.number, error};
    if (values->empty()) return Fault{line.number, "a table line holds no value"};
    if (values->front().form != Form::kAbsolute)
      return Fault{line.number, "a table line must begin with its abscissa"};
    if (values->size() < 2) return Fault{line.number, "a table line holds no ordinate"};
    const double lineX = values->front().value * scale.xFactor;
    std::vector<double> ys;
    for (std::size_t k = 1; k < values->size(); ++k) {
      const Token& t = (*values)[k];
      if (t.form == Form::kDifference) {
        if (ys.empty()) return Fault{line.number, "a difference (DIF) with no ordinate before it"};
        ys.push_back(ys.back() + t.value);
      } else {
        ys.push_back(t.value);
      }
    }
    // Y check: a line that ends in DIF form repeats its last ordinate as the first ordinate of
    // the next line; the repeat must agree and is not a point of its own.
    if (previousEndedInDif) {
      if (s.y.empty() || std::abs(ys.front() * scale.yFactor - s.y.back()) > 1e-9 * std::max(1.0, std::abs(s.y.back())))
        return Fault{line.number, "the ordinate check (first value of a line after a DIF line) does not match"};
      ys.erase(ys.begin());
    }
    // The abscissa of the line's first point must be the one its index gives (to within half a
    // point's spacing: writers round it to the digits they keep).
    const std::size_t index = s.y.size() - (previousEndedInDif ? 1 : 0);
    const double expected = *scale.firstX + static_cast<double>(index) * delta;
    if (std::abs(lineX - expected) > std::max(std::abs(delta) * 0.5, 1e-9 * std::max(1.0, std::abs(expected))))
      return Fault{line.number, "the abscissa " + celvane::shortestText(lineX) + " is not that of point " +
                                    std::to_string(index + 1) + " (" + celvane::shortestText(expected) + ")"};
    if (s.y.size() + ys.size() > most)
      return Fault{line.number, "the table holds more points than ##NPOINTS= says"};
    for (double y : ys) {
      if (!std::isfinite(y * scale.yFactor)) return Fault{line.number, kOutOfRange};
      s.y.push_back(y * scale.yFactor);
    }
    previousEndedInDif = values->back().form == Form::kDifference;
  }
  // After a last line in DIF form nothing follows to repeat its check value.
  if (previousEndedInDif && s.y.size() == most) s.y.pop_back();
  s.x.resize(s.y.size());
  for (std::size_t i = 0; i < s.x.size(); ++i) s.x[i] = *scale.firstX + static_cast<double>(i) * delta;
  if (!s.x.empty() && !(std::isfinite(s.x.front()) && std::isfinite(s.x.back())))
    return Fault{table.line, "the abscissae from ##FIRSTX= and ##LASTX= are beyond the range of numbers"};
  return std::nullopt;
}

// ##XYPOINTS=(XY..XY): abscissa and ordinate pairs, in any number a line.
std::optional<Fault> readXyPoints(const Record& table, const Scale& scale, Spectrum& s) {
  int lastLine = table.line;
  bool haveX = false;
  double x = 0.0;
  for (const Line& line : table.data) {
    std::string_view text = trim(withoutComment(line.text));
    std::size_t i = 0;
    while (i < text.size()) {
      if (isSeparator(text[i])) {
        ++i;
        continue;
      }
      std::size_t used = 0;
      std::optional<double> v = affnNumber(text.substr(i), &used);
      if (!v) return Fault{line.number, "'" + std::string(1, text[i]) + "' is not part of a number"};
      i += used;
      if (!haveX) {
        x = *v;
      } else {
        if (!std::isfinite(x * scale.xFactor) || !std::isfinite(*v * scale.yFactor))
          return Fault{line.number, kOutOfRange};
        s.x.push_back(x * scale.xFactor);
        s.y.push_back(*v * scale.yFactor);
      }
      haveX = !haveX;
      lastLine = line.number;
    }
  }
  if (haveX) return Fault{lastLine, "an abscissa without its ordinate"};
  return std::nullopt;
}

}  // namespace

std::string normalizedLabel(std::string_view label) {
  std::string out;
  for (char c : label) {
    if (c == ' ' || c == '-' || c == '/' || c == '_' || c == '\t') continue;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

bool looksLikeJcamp(std::string_view text) {
  std::size_t i = 0;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // a UTF-8 byte order mark
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  return text.substr(i, 2) == "##";
}

std::string Spectrum::record(std::string_view label) const {
  const std::string wanted = normalizedLabel(label);
  for (const auto& [l, v] : records)
    if (normalizedLabel(l) == wanted) return v;
  return {};
}

std::string write(const Spectrum& s) {
  std::string out;
  auto put = [&](std::string_view label, const std::string& value) {
    out += "##";
    out += label;
    out += '=';
    out += oneLine(value);
    out += "\r\n";
  };
  const std::size_t n = std::min(s.x.size(), s.y.size());
  put("TITLE", s.title);
  put("JCAMP-DX", "4.24");
  put("DATA TYPE", s.dataType);
  put("ORIGIN", s.origin);
  put("OWNER", s.owner);
  put("XUNITS", s.xUnits);
  put("YUNITS", s.yUnits);
  for (const auto& [label, value] : s.records) put(label, value);
  if (n == 0) {
    put("NPOINTS", "0");
    put("END", "");
    return out;
  }
  const auto [minX, maxX] = std::minmax_element(s.x.begin(), s.x.begin() + static_cast<long>(n));
  const auto [minY, maxY] = std::minmax_element(s.y.begin(), s.y.begin() + static_cast<long>(n));
  put("XFACTOR", "1");
  put("YFACTOR", "1");
  put("FIRSTX", celvane::shortestText(s.x.front()));
  put("LASTX", celvane::shortestText(s.x[n - 1]));
  put("NPOINTS", std::to_string(n));
  put("FIRSTY", celvane::shortestText(s.y.front()));
  put("MINX", celvane::shortestText(*minX));
  put("MAXX", celvane::shortestText(*maxX));
  put("MINY", celvane::shortestText(*minY));
  put("MAXY", celvane::shortestText(*maxY));
  if (evenlySpaced(std::vector<double>(s.x.begin(), s.x.begin() + static_cast<long>(n)))) {
    put("XYDATA", "(X++(Y..Y))");
    std::size_t i = 0;
    while (i < n) {
      std::string line = celvane::shortestText(s.x[i]);
      do {
        const std::string y = celvane::shortestText(s.y[i]);
        if (line.size() + 1 + y.size() > kMaxLine && line.find(' ') != std::string::npos) break;
        line += ' ';
        line += y;
        ++i;
      } while (i < n);
      out += line + "\r\n";
    }
  } else {
    put("XYPOINTS", "(XY..XY)");
    for (std::size_t i = 0; i < n; ++i) out += celvane::shortestText(s.x[i]) + ", " + celvane::shortestText(s.y[i]) + "\r\n";
  }
  put("END", "");
  return out;
}

ReadResult read(std::string_view text) {
  ReadResult result;
  auto fail = [&](int line, std::string error) {
    result.ok = false;
    result.line = line;
    result.error = std::move(error);
    result.spectrum = Spectrum();
    return result;
  };
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  const std::vector<Line> lines = splitLines(text);

  // The block: records from ##TITLE= to ##END=, each with the lines that follow it.
  std::vector<Record> records;
  bool ended = false;
  for (const Line& line : lines) {
    std::string_view t = line.text;
    if (t.substr(0, 2) != "##") {
      if (records.empty()) {
        if (!trim(withoutComment(t)).empty())
          return fail(line.number, "text before the first record; a block begins with ##TITLE=");
        continue;
      }
      // The lines after a table's record are its data; after any other record they go on with
      // its value.
      Record& last = records.back();
      if (isTableLabel(last.normalized)) {
        last.data.push_back(line);
      } else if (std::string_view more = trim(withoutComment(t)); !more.empty()) {
        last.value += (last.value.empty() ? "" : " ") + std::string(more);
      }
      continue;
    }
    const std::size_t equals = t.find('=');
    if (equals == std::string_view::npos) return fail(line.number, "a record has no '=' after its label");
    Record r;
    r.label = std::string(trim(t.substr(2, equals - 2)));
    r.normalized = normalizedLabel(r.label);
    r.value = std::string(trim(withoutComment(t.substr(equals + 1))));
    r.line = line.number;
    // ##TITLE= opens a block and must be its first record.
    if (records.empty() && r.normalized != "TITLE")
      return fail(line.number, "the first record of a block must be ##TITLE=");
    if (!records.empty() && r.normalized == "TITLE")
      return fail(line.number, "a second ##TITLE= before ##END= (linked blocks are not read)");
    if (r.normalized == "END") {
      ended = true;
      records.push_back(std::move(r));
      break;
    }
    records.push_back(std::move(r));
  }
  if (records.empty()) return fail(lines.empty() ? 1 : lines.back().number, "no ##TITLE= record: not a JCAMP-DX file");
  if (!ended) return fail(lines.back().number, "the block has no ##END= record");

  Spectrum& s = result.spectrum;
  s.dataType.clear(), s.origin.clear(), s.owner.clear(), s.xUnits.clear(), s.yUnits.clear();
  Scale scale;
  const Record* table = nullptr;
  bool points = false;
  for (const Record& r : records) {
    const std::string& l = r.normalized;
    auto number = [&](std::optional<double>& into) -> std::optional<Fault> {
      into = numberValue(r);
      if (!into) return Fault{r.line, "##" + r.label + "= must be a number"};
      return std::nullopt;
    };
    std::optional<Fault> fault;
    std::optional<double> factor;
    if (l == "TITLE") s.title = r.value;
    else if (l == "JCAMPDX" || l == "END") {}
    else if (l == "DATATYPE") s.dataType = r.value;
    else if (l == "ORIGIN") s.origin = r.value;
    else if (l == "OWNER") s.owner = r.value;
    else if (l == "XUNITS") s.xUnits = r.value;
    else if (l == "YUNITS") s.yUnits = r.value;
    else if (l == "FIRSTX") fault = number(scale.firstX);
    else if (l == "LASTX") fault = number(scale.lastX);
    else if (l == "NPOINTS") {
      fault = number(scale.nPoints);
      if (!fault && !(*scale.nPoints >= 0 && *scale.nPoints <= kMostPoints && *scale.nPoints == std::floor(*scale.nPoints)))
        fault = Fault{r.line, "##NPOINTS= must be a whole number of points from 0 to " +
                                  celvane::shortestText(kMostPoints)};
    } else if (l == "XFACTOR" || l == "YFACTOR") {
      fault = number(factor);
      if (!fault) (l == "XFACTOR" ? scale.xFactor : scale.yFactor) = *factor;
    } else if (l == "FIRSTY" || l == "MINX" || l == "MAXX" || l == "MINY" || l == "MAXY" || l == "DELTAX") {
      // Summaries of the table, recomputed from it.
    } else if (l == "XYDATA" || l == "XYPOINTS") {
      if (table) return fail(r.line, "a second data table in one block");
      const std::string form = formOf(r.value);
      if (l == "XYDATA" && form != "(X++(Y..Y))")
        return fail(r.line, "##XYDATA=" + r.value + " is not read; only (X++(Y..Y)) is");
      if (l == "XYPOINTS" && form != "(XY..XY)")
        return fail(r.line, "##XYPOINTS=" + r.value + " is not read; only (XY..XY) is");
      table = &r;
      points = l == "XYPOINTS";
    } else if (l == "PEAKTABLE" || l == "RADATA" || l == "NTUPLES" || l == "DATATABLE") {
      return fail(r.line, "##" + r.label + "= is not read; a spectrum needs ##XYDATA= or ##XYPOINTS=");
    } else {
      s.records.emplace_back(r.label, r.value);
    }
    if (fault) return fail(fault->line, fault->error);
  }
  if (!table) return fail(records.back().line, "the block has no ##XYDATA= or ##XYPOINTS= table");
  if (std::optional<Fault> f = points ? readXyPoints(*table, scale, s) : readXyData(*table, scale, s))
    return fail(f->line, f->error);
  if (s.y.empty()) return fail(table->line, "the data table holds no point");
  result.tableLine = table->line;
  if (scale.nPoints && static_cast<std::size_t>(*scale.nPoints) != s.y.size())
    return fail(records.back().line, "##NPOINTS= says " + celvane::shortestText(*scale.nPoints) + " points but the table holds " +
                                         std::to_string(s.y.size()));
  result.ok = true;
  return result;
}

}  // namespace jcamp
