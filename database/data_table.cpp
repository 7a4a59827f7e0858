/*
 * Keeps the layout of `data` in one constant array and derives a new row's starting values from
 * it. The insert statement shares only the column count, so its markers match those values in
 * number. Values are bound by position, which is why array, enum and table must keep one order.
 */
#include "database/data_table.h"

namespace data_table {

namespace {

using Kind = ColumnLayout::Kind;

// An entry left out still compiles: the array's tail is then filled with an empty name, kind kText
// and width 0.
constexpr std::array<ColumnLayout, kColumnCount> kLayout = {{
    {"ID", Kind::kText, 30, " "},
    {"Project ID", Kind::kInteger, 30, ""},
    {"Name", Kind::kText, 50, " "},
    {"Temperature_sample", Kind::kReal, 50, ""},
    {"Coordinate", Kind::kText, 80, " "},
    {"Image", Kind::kText, 80, " "},
    {"Rpath", Kind::kText, 80, " "},
    {"Date", Kind::kText, 70, " "},
    {"Humidity", Kind::kInteger, 50, ""},
    {"Raman", Kind::kText, 50, " "},
    {"Operator", Kind::kText, 50, " "},
    {"Medium", Kind::kText, 50, " "},
    {"Shaking", Kind::kText, 50, " "},
    {"Incubation time", Kind::kText, 50, " "},
    {"OD", Kind::kText, 50, " "},
    {"Note", Kind::kText, 50, " "},
    {"Slide", Kind::kText, 50, " "},
    {"Power", Kind::kText, 50, " "},
    {"Temperature", Kind::kReal, 50, ""},
    {"Note_instrument", Kind::kText, 50, " "},
    {"Laser", Kind::kText, 50, " "},
    {"Filter", Kind::kText, 50, " "},
    {"Grating", Kind::kInteger, 50, ""},
    {"Objective", Kind::kText, 50, " "},
    {"Acquisition time", Kind::kReal, 50, ""},
    {"Wavelength", Kind::kText, 50, "532"},
}};

}  // namespace

const std::array<ColumnLayout, kColumnCount>& columns() { return kLayout; }

const std::string& insertRowSql() {
  static const std::string sql = [] {
    // The first marker is written here, so the loop starts at 1: 26 columns give 1 + 25 markers.
    std::string s = "insert into data values (?";
    for (int i = 1; i < kColumnCount; ++i) s += ", ?";
    return s + ")";
  }();
  return sql;
}

std::vector<platform::Value> recordedDefaults() {
  std::vector<platform::Value> row;
  row.reserve(kColumnCount);
  for (const ColumnLayout& column : kLayout) {
    switch (column.kind) {
      // Only text columns use recordedText; number columns ignore it and start at 0.
      case Kind::kText: row.emplace_back(std::string(column.recordedText)); break;
      case Kind::kInteger: row.emplace_back(0); break;
      case Kind::kReal: row.emplace_back(0.0); break;
    }
  }
  return row;
}

}  // namespace data_table
