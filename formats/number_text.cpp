#include "formats/number_text.h"

#include <algorithm>
#include <charconv>

namespace celvane {
namespace {

// Room for the longest "%f" of a double: 309 integer digits, a sign, a point and six decimals.
constexpr std::size_t kLongestText = 320;

// std::to_chars with a format and a precision is defined as printf in the C locale, and never
// looks at the process's locale.
void append(std::string& out, double value, std::chars_format format, int precision = 6) {
  char text[kLongestText];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value, format, precision);
  out.append(text, written.ptr);
}

}  // namespace

std::string fixedText(double value, int decimals) {
  std::string out;
  append(out, value, std::chars_format::fixed, std::clamp(decimals, 0, 6));
  return out;
}

std::string generalText(double value) {
  std::string out;
  append(out, value, std::chars_format::general);
  return out;
}

void appendGeneralText(std::string& out, double value) { append(out, value, std::chars_format::general); }

std::string shortestText(double value) {
  char text[kLongestText];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

}  // namespace celvane
