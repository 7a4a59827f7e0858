#pragma once
// Rows of the table `data` for tests: the 26 values in column order, with the values the recorder
// writes for the columns it does not fill (0, one space, "532").

#include <string>
#include <vector>

#include "platform/odbc/odbc.h"

namespace testsupport {

struct DataRow {
  std::string id = "W1-1";
  long long projectId = 1;
  std::string name = "E. coli";
  std::string rpath = "C:\\Spectrum\\13-5-7.txt";
  std::string raman;  // spectrum text
  std::string image = " ";
  double acquisitionTime = 0;

  // The 26 values in the table's column order, for "insert into data values (?, ... ?)".
  std::vector<platform::Value> values() const;
};

// The insert statement for one DataRow::values().
const std::string& insertDataSql();

// A deterministic spectrum text of `lines` lines "x<TAB>y<CR><LF>" (wavenumbers rising from
// 400.5, intensities depending on `seed`), about 16 bytes a line.
std::string spectrumText(int lines, int seed);

}  // namespace testsupport
