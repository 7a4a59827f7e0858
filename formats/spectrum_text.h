#pragma once
// Spectrum text: lines of an x value (wavenumber), one TAB and a y value (intensity), each line
// ended by CR LF, numbers in decimal. It is the text of the acquisition's spectrum files and of
// the `Raman` column of stored records.

#include <string_view>
#include <vector>

#include "formats/status.h"

// Points every reader takes from a spectrum text.
constexpr int kSpectrumTextPoints = 1404;

// Reads the first `points` points of `text` into x[] and y[] (either may be null when the caller
// needs only the other). For each point, on the text left: x is the text before the first TAB,
// y the text after it up to the first CR LF that follows, both converted by CStingtonumber;
// everything up to and including that CR LF is then dropped. A last line without CR LF is read
// to its end; when no TAB is left, x is read from the line and y is 0. Once no text is left, the
// remaining points are (0, 0).
void readSpectrumText(std::string_view text, double* x, double* y, int points = kSpectrumTextPoints);

// The two rules by which spectrum text is read.
enum class SpectrumTextRule {
  // As every reader of stored spectrum text reads it (readSpectrumText above): exactly the
  // number of points asked for, (0, 0) past the text's end; never refused.
  kStoredPoints,
  // One point a line, as the instrument takes a spectrum file: the abscissa and the intensity
  // separated by blanks or TABs, anything after them ignored; LF or CR LF line ends; blank lines
  // skipped. A line that does not begin with two numbers (C's decimal form) is refused, and so
  // is a text without a point.
  kLines,
};

struct SpectrumPoints {
  std::vector<double> x, y;  // as many of each
};

// The points of `text` by `rule`; `points` is the count kStoredPoints reads. A refusal is
// StatusCode::kMalformed with the 1-based line of the fault (0 for a text without a point).
celvane::Expected<SpectrumPoints> readSpectrumPoints(std::string_view text, SpectrumTextRule rule,
                                                     int points = kSpectrumTextPoints);
