/*
 * Reads typed numbers through the shared reader, with a default result when none is found.
 */
#include "acquisition/decimal_number.h"

#include "formats/number_reading.h"

namespace acquisition {

double decimalNumber(const std::string& text) {
  return celvane::readNumber(text, celvane::NumberRule::kTyped).value_or(celvane::NumberInText{}).value;
}

}  // namespace acquisition
