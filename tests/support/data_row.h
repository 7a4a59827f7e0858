#pragma once
// Rows of the table `data` for tests: the values of every column in table order, with what the
// recorder writes in the columns a row does not set (data_table::recordedDefaults()).

#include <string>
#include <vector>

#include "database/data_table.h"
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

  // The values in the table's column order, for data_table::insertRowSql().
  std::vector<platform::Value> values() const;
};

// A deterministic spectrum text of `lines` lines "x<TAB>y<CR><LF>" (wavenumbers rising from
// 400.5, intensities depending on `seed`), about 16 bytes a line.
std::string spectrumText(int lines, int seed);

}  // namespace testsupport
