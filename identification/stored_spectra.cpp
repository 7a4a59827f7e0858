#include "identification/stored_spectra.h"

#include <utility>

#include "settings/spectrum_text.h"

namespace identification {

namespace {
enum Column { kRaman = 0, kId = 1, kName = 2, kImage = 3, kRpath = 4 };
}  // namespace

platform::Status StoredSpectra::open(platform::Connection& db) {
  rows_ = 0;
  openStatus_ = db.query(kStoredSpectraQuery, {}, &result_);
  return openStatus_;
}

bool StoredSpectra::next(double* intensities) {
  if (!openStatus_.ok() || !result_.next()) return false;
  raman_ = result_.text(kRaman);
  if (!result_.status().ok()) return false;
  readSpectrumText(raman_, nullptr, intensities);
  ++rows_;
  return true;
}

StoredRecord StoredSpectra::takeRecord() {
  StoredRecord record;
  record.id = result_.text(kId);
  record.name = result_.text(kName);
  record.image = result_.text(kImage);
  record.rpath = result_.text(kRpath);
  record.raman = std::move(raman_);
  return record;
}

platform::Status StoredSpectra::status() const {
  return openStatus_.ok() ? result_.status() : openStatus_;
}

}  // namespace identification
