#include "identification/euclidean_method.h"

#include <vector>

namespace identification {

namespace {

const MethodInfo kInfo{"Euclidean Distance", "euclidean",
                       "the stored spectrum nearest point by point, and its distance (six decimals)", "distance", "",
                       ProgressKind::kStoredSpectra, /*comparesIndexByIndex=*/ true};

// "1 stored spectrum could not be compared", "2 stored spectra ...".
std::string uncomparedText(int rows) {
  return std::to_string(rows) + (rows == 1 ? " stored spectrum" : " stored spectra") + " could not be compared";
}

}  // namespace

celvane::Expected<NearestMatch> searchNearest(platform::Connection& db, const double* test, Progress* progress) {
  StoredSpectra rows;
  if (platform::Status s = rows.open(db); !s.ok()) return platform::toStatus(s);
  NearestSpectrum nearest;
  std::vector<double> reference(kComparedPoints);
  NearestMatch match;
  int number = 0;
  while (rows.next(reference.data())) {
    if (nearest.offer(number, euclideanDistance(test, reference.data()))) match.record = rows.takeRecord();
    ++number;
    if (progress) progress->advance(number);
  }
  if (platform::Status s = rows.status(); !s.ok()) return platform::toStatus(s);
  match.found = nearest.found();
  match.distance = nearest.bestDistance();
  match.uncompared = nearest.uncompared();
  return match;
}

const MethodInfo& EuclideanMethod::info() const { return kInfo; }

celvane::Expected<Identification> EuclideanMethod::identify(platform::Connection& db, const TestSpectrum& test,
                                                            Progress* progress) {
  celvane::Expected<NearestMatch> nearest = searchNearest(db, test.intensities.data(), progress);
  if (!nearest) return nearest.status();
  Identification result;
  result.decimals = 6;
  if (nearest->uncompared > 0) result.note = uncomparedText(nearest->uncompared);
  if (!nearest->found) return result;
  StoredRecord& record = nearest->record;
  result.rows.push_back({record.id, record.name, nearest->distance});
  result.shownRaman = std::move(record.raman);
  result.shownRpath = std::move(record.rpath);
  result.shownImage = std::move(record.image);
  return result;
}

}  // namespace identification
