#pragma once
// Spectrum text: lines of an x value (wavenumber), one TAB and a y value (intensity), each line
// ended by CR LF, numbers in decimal. It is the text of the acquisition's spectrum files and of
// the `Raman` column of stored records.

#include <string_view>

// Points every reader takes from a spectrum text.
constexpr int kSpectrumTextPoints = 1404;

// Reads the first `points` points of `text` into x[] and y[] (either may be null when the caller
// needs only the other). For each point, on the text left: x is the text before the first TAB,
// y the text after it up to the first CR LF that follows, both converted by CStingtonumber;
// everything up to and including that CR LF is then dropped. A last line without CR LF is read
// to its end; when no TAB is left, x is read from the line and y is 0. Once no text is left, the
// remaining points are (0, 0).
void readSpectrumText(std::string_view text, double* x, double* y, int points = kSpectrumTextPoints);
