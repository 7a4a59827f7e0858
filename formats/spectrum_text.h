#pragma once
// Spectrum text: lines of an x value (wavenumber), one TAB and a y value (intensity), each line
// ended by CR LF, numbers in decimal. It is the text of the acquisition's spectrum files and of
// the `Raman` column of stored records.

#include <string>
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

// readSpectrumText's intensities, and in `abscissaText` the texts their abscissae are read from:
// each point's text before its TAB (or its line, where no TAB is left), followed by a TAB, for
// every point the text holds. The abscissae are a function of that text alone, so a text equal
// to one already read gives the abscissae read then: a library whose spectra share a few axes
// reads each axis once.
void readSpectrumIntensities(std::string_view text, double* y, std::string* abscissaText,
                             int points = kSpectrumTextPoints);

// The two rules by which spectrum text is read.
enum class SpectrumTextRule {
  // As every reader of stored spectrum text reads it (readSpectrumText above): exactly the
  // number of points asked for, (0, 0) past the text's end; never refused.
  kStoredPoints,
  // A spectrum file's text as other programs write it too: one point a line, the abscissa and
  // the intensity as decimal numbers (C's form, a sign and an exponent allowed) separated by
  // TABs, commas, semicolons or blanks, anything after the second number ignored; CR LF, LF or
  // CR line ends; blank lines skipped, and lines before the first that begins with a number (a
  // header) too. Refused, at the line where it goes wrong: a text without such a line, a line
  // that holds one number only or does not begin with one, a value that is not a finite
  // number, abscissae that do not rise or fall throughout, fewer than kLeastSpectrumPoints
  // points. The points keep the order of the lines.
  kColumns,
};

// The fewest points a spectrum file may hold.
inline constexpr int kLeastSpectrumPoints = 16;

struct SpectrumPoints {
  std::vector<double> x, y;  // as many of each
};

// The points of `text` by `rule`; `points` is the count kStoredPoints reads. A refusal is
// StatusCode::kMalformed with the 1-based line of the fault and what is wrong there.
celvane::Expected<SpectrumPoints> readSpectrumPoints(std::string_view text, SpectrumTextRule rule,
                                                     int points = kSpectrumTextPoints);

// Every point of a stored spectrum text, read by the rule of readSpectrumText: one a line, as many
// as the text has lines (a last line without CR LF counts too); none for an empty text. What the
// plot draws of a stored spectrum, whose comparison takes only its first kSpectrumTextPoints.
SpectrumPoints allStoredPoints(std::string_view text);

// Why abscissae `x` are not those of a spectrum (fewer than kLeastSpectrumPoints, or not rising
// or falling throughout); empty when they are.
std::string spectrumAxisProblem(const std::vector<double>& x);

// Whether `text` is in the workstation's own spectrum text as the acquisition writes it: lines of
// two numbers with one TAB between them, each line ended by CR LF (the last may lack it), every
// number an optional '-' and digits with at most one point, so that CStingtonumber reads it
// exactly.
bool isWorkstationSpectrumText(std::string_view text);

// The workstation's spectrum text of the points: a line "x TAB y CR LF" for each, the numbers
// with six decimals ("%f"), as every reader of stored spectrum text takes them.
std::string workstationSpectrumText(const std::vector<double>& x, const std::vector<double>& y);

// The rule by which two axes are one: the same number of points, and abscissae that agree within
// kSameAbscissa (cm-1) at every one.
inline constexpr double kSameAbscissa = 0.01;
bool sameAxis(const double* a, const double* b, int points);
