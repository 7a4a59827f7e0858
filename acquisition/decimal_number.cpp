#include "acquisition/decimal_number.h"

#include <cctype>
#include <charconv>

namespace acquisition {

double decimalNumber(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  bool negative = false;
  if (start < text.size() && (text[start] == '+' || text[start] == '-')) negative = text[start++] == '-';
  // from_chars reads exactly digits, fraction and exponent; it takes no sign of its own here.
  if (start < text.size() && (text[start] == '+' || text[start] == '-')) return 0.0;
  double value = 0.0;
  auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value,
                                      std::chars_format::general);
  if (error != std::errc() || end == text.data() + start) return 0.0;
  return negative ? -value : value;
}

}  // namespace acquisition
