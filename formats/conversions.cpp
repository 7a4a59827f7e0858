#include "formats/conversions.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "formats/decimal_word.h"

double CStingtonumber(std::string s) { return stringToNumber(s); }

namespace {

// Below 10^15 every step of value * 10 + digit is exact in a double, so the digits can be
// summed as an integer and give the same value; beyond that the sum goes on in double, rounding
// at each step as it always has.
constexpr int kExactDigits = 15;

}  // namespace

double stringToNumber(std::string_view s) {
  std::size_t stop;
  return stringToNumber(s, &stop);
}

double stringToNumber(std::string_view s, std::size_t* stop) {
  if constexpr (std::endian::native == std::endian::little) {
    const bool negative = !s.empty() && s[0] == '-';
    const std::size_t first = negative ? 1 : 0;
    double value;
    std::size_t length;
    if (s.size() >= first + 8 && settings_detail::shortNumber(s.data() + first, negative, &value, &length)) {
      *stop = first + length;
      return value;
    }
  }
  return plainStringToNumber(s, stop);
}

double plainStringToNumber(std::string_view s, std::size_t* stop) {
  const char* p = s.data();
  const char* const end = p + s.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  const char* lastPoint = nullptr;
  std::uint64_t whole = 0;
  // The usual number is short: while at most kExactDigits characters have been scanned, no
  // digit count is needed, and digits and points are told apart without a jump.
  const char* const exactEnd = end - p > kExactDigits ? p + kExactDigits : end;
  for (; p != exactEnd; ++p) {
    const unsigned d = static_cast<unsigned>(*p - '0');
    const bool digit = d < 10;
    const bool point = *p == '.';
    if (!digit && !point) break;
    whole = digit ? whole * 10 + d : whole;
    lastPoint = point ? p : lastPoint;
  }
  double value = static_cast<double>(whole);
  for (; p != end; ++p) {
    const unsigned d = static_cast<unsigned>(*p - '0');
    if (d < 10) {
      value = value * 10 + d;
    } else if (*p == '.') {
      lastPoint = p;
    } else {
      break;
    }
  }
  *stop = static_cast<std::size_t>(p - s.data());
  if (negative) value = -value;
  if (value == 0) return 0;
  if (!lastPoint) return value;
  // The fraction is the digits after the last point, up to where the scan stopped.
  const auto fraction = static_cast<std::size_t>(p - lastPoint - 1);
  return value / (fraction < settings_detail::kExactPowers ? settings_detail::kPowersOfTen[fraction]
                                          : std::pow(10.0, static_cast<double>(fraction)));
}

std::string escapeBackslashes(const std::string& s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (char c : s) {
    out.push_back(c);
    if (c == '\\') out.push_back('\\');
  }
  return out;
}

std::string unescapeBackslashes(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    out.push_back(s[i]);
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') ++i;
  }
  return out;
}
