/*
 * Builds test data: a table row whose unset columns keep the recorded defaults, and spectrum text
 * that depends only on line count and seed.
 */
#include "tests/support/data_row.h"

#include <cmath>
#include <cstdio>

namespace testsupport {

std::vector<platform::Value> DataRow::values() const {
  std::vector<platform::Value> row = data_table::recordedDefaults();
  row[data_table::kId] = id;
  row[data_table::kProjectId] = projectId;
  row[data_table::kName] = name;
  row[data_table::kImage] = image;
  row[data_table::kRpath] = rpath;
  row[data_table::kRaman] = raman;
  row[data_table::kAcquisitionTime] = acquisitionTime;
  return row;
}

std::string spectrumText(int lines, int seed) {
  std::string text;
  text.reserve(static_cast<size_t>(lines) * 18);
  char line[64];
  for (int i = 0; i < lines; ++i) {
    const double x = 400.5 + 1.25 * i;
    // The seed sets the sine's frequency by seed % 7 and the offset by seed % 100, so non-negative
    // seeds 700 apart give the same text.
    const double y = 1000.0 + 500.0 * std::sin(0.01 * i * (seed % 7 + 1)) + seed % 100;
    std::snprintf(line, sizeof line, "%.2f\t%.3f\r\n", x, y);
    text += line;
  }
  return text;
}

}  // namespace testsupport
