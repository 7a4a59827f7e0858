#pragma once
// The "Euclidean Distance" method: the stored spectrum nearest the test spectrum, point by point
// (nearest_spectrum.h), read from the table as StoredSpectra gives it. The record named is taken
// from the very row whose spectrum is nearest, never from a listing that may have changed since.

#include "identification/identification_method.h"
#include "identification/nearest_spectrum.h"
#include "identification/stored_spectra.h"

namespace identification {

struct NearestMatch {
  bool found = false;   // false when no stored spectrum could be compared (or there is none)
  double distance = 0;
  int uncompared = 0;   // stored spectra whose distance is not a finite number
  StoredRecord record;  // the nearest row's fields (its Raman text aside: see `points`)
  Identification::Points points;  // its first kComparedPoints points
};

// Compares the first kComparedPoints values of `test` with every stored spectrum on `db`, in
// query order, calling `progress` (may be null) after each. A database error gives the data
// source's text and no match: a result over part of the table could name a record that is not
// the nearest.
//
// The library's parsed spectra are kept in a cache file beside the open-set library's cache
// (spectra_cache.h): while the data source says the library has not changed since
// (library_version.h), the numbers are read from there, with the same result; otherwise the
// table is read, and the cache made again on the way when the library held still meanwhile.
celvane::Expected<NearestMatch> searchNearest(platform::Connection& db, const double* test, Progress* progress);

class EuclideanMethod final : public IdentificationMethod {
 public:
  const MethodInfo& info() const override;
  // One row: the nearest record with its distance (six decimals), its spectrum shown.
  celvane::Expected<Identification> identify(platform::Connection& db, const TestSpectrum& test,
                                             Progress* progress) override;
};

}  // namespace identification
