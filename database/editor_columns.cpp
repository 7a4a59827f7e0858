/*
 * Turns the record editor's boxes into the SQL text and parameter list of an insert or update on
 * `data`. One static table pairs each column with a box and a kind of value. The two statement
 * builders walk it in order, skip the columns the table lacks and ask the caller's callback for
 * each value, so nothing here touches the dialog itself. The caller fetches the column names over
 * its open connection first and passes them in.
 */
#include "database/editor_columns.h"

#include <algorithm>
#include <cctype>

#include "resources/database_dialogs.h"

namespace ids = res::insert;

const std::vector<EditorColumn>& editorColumns() {
  using V = EditorValue;
  // The order here is the order of names and parameters in both statements. A box may serve two
  // columns: kHumidity fills Scale and Humidity, and a table that has both gets the same box in
  // each.
  static const std::vector<EditorColumn> columns = {
      // The editor's ten-column layout.
      {"ID", ids::kProjectId, V::kKey, false},
      {"Name", ids::kName, V::kText, true},
      {"Time", ids::kTemperatureC, V::kWholeNumber, true},
      {"Coordinate", -1, V::kEmpty, false},
      {"Image", ids::kImage, V::kPath, true},
      {"Rpath", ids::kRaman, V::kPath, true},
      {"Identify", -1, V::kEmpty, false},
      {"Scale", ids::kHumidity, V::kWholeNumber, true},
      {"Group_number", ids::kWorkspaceId, V::kWholeNumber, false},
      {"Raman", -1, V::kSpectrum, false},
      // The 26-column table's columns that have a box of their name.
      {"Operator", ids::kOperator, V::kText, true},
      {"Date", ids::kDate, V::kText, true},
      {"Medium", ids::kMedium, V::kText, true},
      {"Temperature_sample", ids::kTemperatureC, V::kNumber, true},
      {"Shaking", ids::kShaking, V::kText, true},
      {"Incubation time", ids::kIncubationTime, V::kText, true},
      {"OD", ids::kOd, V::kText, true},
      {"Note", ids::kSampleNote, V::kText, true},
      {"Slide", ids::kSlide, V::kText, true},
      {"Power", ids::kLaserPower, V::kText, true},
      {"Temperature", ids::kTemperature, V::kNumber, true},
      {"Humidity", ids::kHumidity, V::kWholeNumber, true},
      {"Note_instrument", ids::kInstrumentNote, V::kText, true},
  };
  return columns;
}

celvane::Expected<std::vector<std::string>> dataColumnNames(platform::Connection& database) {
  platform::Result result;
  // The condition matches no row, so the result brings the column names without reading any record
  // or spectrum text.
  const platform::Status status = database.query("select * from data where 1 = 0", {}, &result);
  if (!status.ok()) return celvane::Status::error(status.message());
  std::vector<std::string> names;
  for (int c = 0; c < result.columnCount(); ++c) names.push_back(result.columnName(c));
  result.close();
  return names;
}

int columnIndex(const std::vector<std::string>& columns, const std::string& name) {
  const auto same = [&](const std::string& c) {
    // The four-iterator form also compares lengths, so "Temperature" does not match
    // "Temperature_sample". The unsigned char parameters keep bytes above 127 valid for tolower.
    return std::equal(c.begin(), c.end(), name.begin(), name.end(), [](unsigned char a, unsigned char b) {
      return std::tolower(a) == std::tolower(b);
    });
  };
  const auto it = std::find_if(columns.begin(), columns.end(), same);
  return it == columns.end() ? -1 : static_cast<int>(it - columns.begin());
}

EditorStatement editorInsert(const std::vector<std::string>& tableColumns, const platform::Connection& database,
                             const EditorValueOf& valueOf) {
  EditorStatement s;
  std::string names, markers;
  for (const EditorColumn& c : editorColumns()) {
    if (!hasColumn(tableColumns, c.column)) continue;
    names += (names.empty() ? "" : ", ") + database.quoteIdentifier(c.column);
    markers += markers.empty() ? "?" : ", ?";
    // Pushed in the same pass as the marker, so the n-th value belongs to the n-th "?". A table
    // with only ID and Name gives two names, "?, ?" and two values.
    s.params.push_back(valueOf(c));
  }
  s.sql = "insert into data (" + names + ") values (" + markers + ")";
  return s;
}

EditorStatement editorUpdate(const std::vector<std::string>& tableColumns, const platform::Connection& database,
                             const EditorValueOf& valueOf) {
  EditorStatement s;
  std::string assignments;
  for (const EditorColumn& c : editorColumns()) {
    if (!c.updated || !hasColumn(tableColumns, c.column)) continue;
    assignments += (assignments.empty() ? "" : ", ") + database.quoteIdentifier(c.column) + " = ?";
    s.params.push_back(valueOf(c));
  }
  // With no column to set the text would end after "set"; the empty sql tells the caller so.
  if (assignments.empty()) return {};
  // The caller must append a WHERE condition, or every row is changed.
  s.sql = "update data set " + assignments;
  return s;
}
