#pragma once
// The "Correlation" method: a library search. The test spectrum and every stored spectrum are
// prepared on the library's grid (spectrum_preparation.h), the test moved along the axis as the
// open-set space aligns it (library_space.h), and compared by Pearson's correlation r over the
// compared points of their common range, reported as the hit quality index HQI = 100 r^2. The
// best hits are listed; whether the spectrum is named at all is the open-set rule of the library
// (open_set_library.h), the same as for "SVM".

#include <cstddef>
#include <string>
#include <vector>

#include "identification/open_set_library.h"

namespace identification {

struct CorrelationHit {
  LibrarySpectrum record;  // its fields and text (x, y left empty)
  double r = 0;
  double hqi() const { return 100 * r * r; }
};

struct CorrelationResult {
  OpenSetVerdict verdict;
  std::vector<CorrelationHit> hits;  // best first
  int compared = 0;                  // stored spectra compared
  int uncompared = 0;                // stored spectra outside the test's range or not finite
  // Set when the best hits of two classes are close and a mix of the two explains the spectrum
  // markedly better (never over a "no match").
  std::string mixtureOf[2];
  bool mixture() const { return !mixtureOf[0].empty(); }
};

// Pearson's r of a and b over the points where `use` is set; 0 when either does not vary.
double pearson(std::span<const double> a, std::span<const double> b, std::span<const unsigned char> use);

// Searches the stored spectra `stored` offers for the test spectrum (x, y), keeping `best` hits.
CorrelationResult correlationSearch(const OpenSetLibrary& library, std::span<const double> x, std::span<const double> y,
                                    const LibrarySource& stored, std::size_t best = 5);

}  // namespace identification
