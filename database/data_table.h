#pragma once
// The 26-column layout of the table `data`, the one place that describes it: every column's
// name (also the record list's caption), its kind of value, its width in the record list, and
// what recording writes into it where it has nothing of its own to write. Listings and the
// recorder's insert address the columns by position, statements that select, set or filter
// name them. database/sql/data-table.sql creates the table in this layout.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/odbc.h"

// The columns in table order; their positions are the positions of a listed row's cells.
namespace data_table {
enum Column : int {
  kId,
  kProjectId,
  kName,
  kTemperatureSample,
  kCoordinate,
  kImage,
  kRpath,
  kDate,
  kHumidity,
  kRaman,
  kOperator,
  kMedium,
  kShaking,
  kIncubationTime,
  kOd,
  kNote,
  kSlide,
  kPower,
  kTemperature,
  kNoteInstrument,
  kLaser,
  kFilter,
  kGrating,
  kObjective,
  kAcquisitionTime,
  kWavelength,
  kColumnCount
};

struct ColumnLayout {
  enum class Kind { kText, kInteger, kReal };
  std::string_view name;
  Kind kind;
  int listWidth;  // pixels in the record list
  // What recording writes into the column when it has no value of its own: the text for a
  // text column, 0 for a number.
  std::string_view recordedText;
};

// The layout, in table order.
const std::array<ColumnLayout, kColumnCount>& columns();

// "insert into data values (?, ...)" with one marker per column.
const std::string& insertRowSql();

// The 26 values recording writes into a row before it fills the columns it knows (ID, project,
// name, path, spectrum): one space in the text columns, "532" as the wavelength, 0 in the
// number columns.
std::vector<platform::Value> recordedDefaults();

}  // namespace data_table
