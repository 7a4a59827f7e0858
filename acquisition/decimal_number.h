#pragma once
// Numbers typed as decimal floating-point text: the integration time of the real-time boxes and
// of the instrument's settings.

#include <string>

namespace acquisition {

// Leading blanks, an optional sign, digits, an optional fraction and exponent, read in the C
// locale whatever the user's locale; 0 when no number starts the text.
double decimalNumber(const std::string& text);

}  // namespace acquisition
