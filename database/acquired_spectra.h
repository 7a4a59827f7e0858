#pragma once
// What the workstation's own acquisition knows of the spectrum files it wrote since the window
// opened, for recording to store beside each spectrum: files from elsewhere are not known here
// and are recorded as before.

#include <map>
#include <string>
#include <vector>

#include "platform/odbc/odbc.h"

struct AcquisitionDetails {
  double exposureS = 0;    // the integration time of the acquisition, seconds
  std::string date;        // when it was acquired: "YYYY-MM-DD HH:MM:SS", UTC
  std::string coordinate;  // the cell's stage position, "x,y" in micrometres ("%f,%f")
  std::string image;       // the field picture with the cell marked (a Windows path)
};

class AcquiredSpectra {
 public:
  // `spectrumPath` (a Windows path, however its separators run) was acquired with `details`.
  void add(const std::string& spectrumPath, AcquisitionDetails details);
  // The details of the file at `path`, null when the acquisition did not write it.
  const AcquisitionDetails* find(const std::string& path) const;

 private:
  std::map<std::string, AcquisitionDetails> byHostPath_;
};

// Writes `details` into the columns of a recorded row (data_table.h) that hold them: the exposure
// as `Acquisition time`, the date as `Date`, the position as `Coordinate`, the picture as `Image`.
void putAcquisitionDetails(std::vector<platform::Value>& row, const AcquisitionDetails& details);
