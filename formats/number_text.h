#pragma once
// Numbers as the workstation writes them into files and boxes, the same on every desktop: the
// decimal point is always '.', whatever locale the process runs in (printf and its relatives
// follow LC_NUMERIC, which a toolkit sets from the desktop's language).

#include <string>

namespace celvane {

// `value` as printf's "%f" gives it in the C locale: six decimals, no exponent ("-2.250000");
// with `decimals`, as "%.<decimals>f" ("%.2f": "1600.30").
std::string fixedText(double value, int decimals = 6);

// `value` as printf's "%g" gives it in the C locale: six significant digits, trailing zeros
// dropped, an exponent only for very large or small values ("1600.3", "1e-05").
std::string generalText(double value);
// The same, appended to `out`.
void appendGeneralText(std::string& out, double value);

// The shortest text that reads back as exactly `value` ("532.06", "0.1", "1e+300"), as settings
// and instrument files keep numbers.
std::string shortestText(double value);

}  // namespace celvane
