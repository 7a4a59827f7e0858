/*
 * Scans the stored spectra once for the one nearest the test, taking over a row's record only when
 * its distance is accepted as the new best.
 */
#include "identification/euclidean_search.h"

#include <vector>

namespace identification {

platform::Status searchNearest(platform::Connection& db, const double* test, EuclideanMatch* out) {
  *out = {};
  StoredSpectra rows;
  if (platform::Status s = rows.open(db); !s.ok()) return s;
  NearestSpectrum nearest;
  std::vector<double> reference(kComparedPoints);
  StoredRecord best;
  int number = 0;
  while (rows.next(reference.data())) {
    if (nearest.offer(number, euclideanDistance(test, reference.data()))) best = rows.takeRecord();
    ++number;
  }
  // Checked before out is filled, so a failed scan leaves it in its reset state.
  if (platform::Status s = rows.status(); !s.ok()) return s;
  out->found = nearest.found();
  out->distance = nearest.bestDistance();
  out->record = std::move(best);
  return {};
}

}  // namespace identification
