#include "database/acquired_spectra.h"

#include "database/data_table.h"
#include "platform/widgets/paths.h"

// One file reaches here by several spellings ("C://Spectrum//1-2-3.txt" from the acquisition,
// "C:\Spectrum\1-2-3.txt" from a folder's listing): its host path is the one name.
void AcquiredSpectra::add(const std::string& spectrumPath, AcquisitionDetails details) {
  byHostPath_[platform::toHostPath(spectrumPath)] = std::move(details);
}

const AcquisitionDetails* AcquiredSpectra::find(const std::string& path) const {
  const auto found = byHostPath_.find(platform::toHostPath(path));
  return found == byHostPath_.end() ? nullptr : &found->second;
}

void putAcquisitionDetails(std::vector<platform::Value>& row, const AcquisitionDetails& details) {
  row[data_table::kAcquisitionTime] = details.exposureS;
  row[data_table::kDate] = details.date;
  row[data_table::kCoordinate] = details.coordinate;
  row[data_table::kImage] = details.image;
}
