/*
 * Turns decimal text into a double, and doubles or halves the backslashes in a string, so that
 * unescaping an escaped string restores it.
 */
#include "settings/conversions.h"

#include <cmath>

double CStingtonumber(std::string s) { return stringToNumber(s); }

double stringToNumber(std::string_view s) {
  double value = 0;
  bool pointSeen = false;
  std::size_t lastPoint = 0;
  std::size_t k = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) k = 1;
  for (; k < s.size(); ++k) {
    char c = s[k];
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
    } else if (c == '.') {
      pointSeen = true;
      lastPoint = k;
    } else {
      break;
    }
  }
  if (negative) value = -value;
  // Keeps "-0" from returning a negative zero.
  if (value == 0) return 0;
  if (!pointSeen) return value;
  // For "3.25mm" k stops at 4 and lastPoint is 1, so 325 is divided by 100.
  return value / std::pow(10.0, static_cast<double>(k - lastPoint - 1));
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
    // Skips the second of a pair; a lone backslash stays.
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\\') ++i;
  }
  return out;
}
