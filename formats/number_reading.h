#pragma once
// Numbers read from text: one reader with the few rules the workstation's inputs use, each named
// for where it holds. Every rule reads '.' as the decimal point whatever the process's locale.
// The workstation's own spectrum-text rule, CStingtonumber, is in conversions.h.

#include <cstddef>
#include <optional>
#include <string_view>

namespace celvane {

enum class NumberRule {
  // C's decimal form: an optional '-', digits with an optional point and exponent, or the words
  // "inf", "infinity" and "nan". As the simulated instrument reads the lines of a spectrum text.
  kCDecimal,
  // The same after leading white space, with a '+' taken as well: numbers typed into a box or
  // written as a record's value.
  kTyped,
  // JCAMP-DX AFFN: an optional '+' or '-', digits with at most one point, an exponent ('E' or
  // 'e', an optional sign, digits) only where digits follow; no words.
  kAffn,
  // AFFN without the exponent: an 'E' after the digits is not part of the number, as in the
  // compressed tables of JCAMP-DX, where it is the SQZ digit +5.
  kAffnWithoutExponent,
};

struct NumberInText {
  double value = 0;
  std::size_t end = 0;  // the index just past the number
};

// The number at the start of `text` by `rule`; nothing when there is none, or when its digits
// make a number beyond a double's range.
std::optional<NumberInText> readNumber(std::string_view text, NumberRule rule);

// The number that is the whole of `text` by `rule`; nothing when anything else is there.
std::optional<double> wholeNumber(std::string_view text, NumberRule rule);

}  // namespace celvane
