#include "formats/number_reading.h"

#include <cctype>
#include <charconv>

namespace celvane {
namespace {

struct Syntax {
  bool leadingSpace;  // white space before the number is skipped
  bool plus;          // a '+' sign is taken
  bool words;         // "inf" and "nan" are numbers
  bool exponent;      // an exponent is part of the number
};

constexpr Syntax syntaxOf(NumberRule rule) {
  switch (rule) {
    case NumberRule::kCDecimal: return {false, false, true, true};
    case NumberRule::kTyped: return {true, true, true, true};
    case NumberRule::kAffn: return {false, true, false, true};
    case NumberRule::kAffnWithoutExponent: return {false, true, false, false};
  }
  return {};
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<NumberInText> readNumber(std::string_view text, NumberRule rule) {
  const Syntax syntax = syntaxOf(rule);
  const char* p = text.data();
  const char* const end = p + text.size();
  if (syntax.leadingSpace)
    while (p != end && std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (p != end && (*p == '-' || (syntax.plus && *p == '+'))) negative = *p++ == '-';
  // from_chars would take a second '-' as the number's own sign.
  if (p == end || *p == '-' || *p == '+') return std::nullopt;
  if (!syntax.words && !isDigit(*p) && *p != '.') return std::nullopt;
  // from_chars reads at most what the rule allows: without an exponent, only the digits and the
  // first point are handed to it.
  const char* numberEnd = end;
  if (!syntax.exponent) {
    const char* q = p;
    bool point = false;
    while (q != end && (isDigit(*q) || (*q == '.' && !point))) point |= *q++ == '.';
    numberEnd = q;
  }
  double value = 0;
  const std::from_chars_result read = std::from_chars(p, numberEnd, value, std::chars_format::general);
  if (read.ec != std::errc()) return std::nullopt;
  return NumberInText{negative ? -value : value, static_cast<std::size_t>(read.ptr - text.data())};
}

std::optional<double> wholeNumber(std::string_view text, NumberRule rule) {
  const std::optional<NumberInText> number = readNumber(text, rule);
  if (!number || number->end != text.size()) return std::nullopt;
  return number->value;
}

}  // namespace celvane
