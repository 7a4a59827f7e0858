#pragma once
// The spectra the instrument exchanges with the workstation: a data set it holds, and the signal
// under its laser.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace acquisition {

// One spectrum the instrument holds (a data set).
struct SpectrumData {
  std::string name;             // the plot's element name and the file's title
  std::vector<double> x;        // Raman shift, cm^-1
  std::vector<double> y;        // intensity
  double laserWavelengthNm = 0; // 0: not known
  double integrationTimeS = 0;  // 0: not known (an opened file that does not say)
  std::int64_t acquiredAt = 0;  // seconds since 1970 UTC; 0: not known
  // Further information (PutDataInfo, or records of an opened file): label and value, the label
  // as a JCAMP-DX user-defined label ("$ACQ FILTER").
  std::vector<std::pair<std::string, std::string>> info;
};

// The signal under the laser: its points and the specimen's index of the cell it comes from
// (-1 when the laser is on no cell).
struct SignalUnderLaser {
  std::vector<double> x, y;
  std::int64_t cell = -1;
};

}  // namespace acquisition
