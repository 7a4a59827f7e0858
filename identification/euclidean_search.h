#pragma once
// The "Euclidean Distance" identification as one call, for programs without the main window (the
// batch command): the stored spectrum nearest the test spectrum, read and compared as the window
// does (StoredSpectra, euclideanDistance, NearestSpectrum).

#include "identification/nearest_spectrum.h"
#include "identification/stored_spectra.h"

namespace identification {

struct EuclideanMatch {
  bool found = false;     // false for an empty table
  double distance = 0;
  StoredRecord record;    // the nearest row's fields
};

// Compares the first kComparedPoints intensities of `test` with every stored spectrum on `db`.
// A database error gives its Status and no match (a result over part of the table could name a
// record that is not the nearest).
platform::Status searchNearest(platform::Connection& db, const double* test, EuclideanMatch* out);

}  // namespace identification
