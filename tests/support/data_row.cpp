#include "tests/support/data_row.h"

#include <cmath>
#include <cstdio>

namespace testsupport {

std::vector<platform::Value> DataRow::values() const {
  const std::string space = " ";
  return {id,    projectId, name,  0.0,   space, image, rpath, space, 0,     raman,
          space, space,     space, space, space, space, space, space, 0.0,   space,
          space, space,     0,     space, acquisitionTime, "532"};
}

const std::string& insertDataSql() {
  static const std::string sql = [] {
    std::string s = "insert into data values (";
    for (int i = 0; i < 26; ++i) s += i == 0 ? "?" : ", ?";
    return s + ")";
  }();
  return sql;
}

std::string spectrumText(int lines, int seed) {
  std::string text;
  text.reserve(static_cast<size_t>(lines) * 18);
  char line[64];
  for (int i = 0; i < lines; ++i) {
    const double x = 400.5 + 1.25 * i;
    const double y = 1000.0 + 500.0 * std::sin(0.01 * i * (seed % 7 + 1)) + seed % 100;
    std::snprintf(line, sizeof line, "%.2f\t%.3f\r\n", x, y);
    text += line;
  }
  return text;
}

}  // namespace testsupport
