#pragma once
// The comparison behind identification: the Euclidean distance between two spectra taken index
// by index (point i of one with point i of the other, whatever their abscissae), and the nearest
// of a stream of stored spectra.

#include "formats/spectrum_text.h"

namespace identification {

// Points of a spectrum that take part in a comparison.
inline constexpr int kComparedPoints = kSpectrumTextPoints;

// The square root of the sum over i = 0 .. points-1 of (test[i] - reference[i])^2, summed in
// index order. Both arrays must hold at least `points` values.
double euclideanDistance(const double* test, const double* reference, int points = kComparedPoints);

// The first of the first `points` values of `spectrum` that is not a finite number (a number
// too large for a double reads as infinity); -1 when all are finite.
int firstNonFinitePoint(const double* spectrum, int points = kComparedPoints);

// The running best over stored spectra offered one at a time with their position in the stream
// (0, 1, 2 ...). Only the best is kept, so memory does not depend on how many are offered.
class NearestSpectrum {
 public:
  // Forgets every spectrum offered.
  void reset();
  // Offers the spectrum at `index` with its distance. It becomes the best when it is the first
  // comparable one offered or strictly nearer than the best so far, so on equal distances the
  // earliest offered stays. A distance that is not a finite number (a spectrum whose numbers
  // overflowed to infinity gives NaN or infinity) cannot be compared: it never becomes the best
  // and is counted in uncompared(). Returns true when it became the best.
  bool offer(int index, double distance);

  bool found() const { return bestIndex_ >= 0; }
  // Position of the best spectrum, -1 before any was offered.
  int bestIndex() const { return bestIndex_; }
  // Its distance (0 before any was offered).
  double bestDistance() const { return bestDistance_; }
  // How many spectra were offered since the last reset.
  int compared() const { return compared_; }
  // How many of them had a distance that is not a finite number.
  int uncompared() const { return uncompared_; }

 private:
  int bestIndex_ = -1;
  double bestDistance_ = 0;
  int compared_ = 0;
  int uncompared_ = 0;
};

}  // namespace identification
