#pragma once
// How the record editor's boxes meet the columns of `data`. The editor names the columns it
// writes, and only those the table has, so that it works on the editor's ten-column layout (ID,
// Name, Time, Coordinate, Image, Rpath, Identify, Scale, Group_number, Raman) and on the
// 26-column table the recorder writes: each box is listed with the column it fills in either
// layout ("Temperature(C):" is Time in one and Temperature_sample in the other).

#include <functional>
#include <string>
#include <vector>

#include "formats/status.h"
#include "platform/odbc/odbc.h"

// What fills a column.
enum class EditorValue {
  kKey,          // the ID box: the record's key, its text as typed
  kText,         // a box's text
  kPath,         // a path box's text, each pair of backslashes taken as one
  kWholeNumber,  // a box read as a whole number (0 for text that is none)
  kNumber,       // a box read by the text-to-number conversion
  kSpectrum,     // the spectrum text of the file last chosen, or of the record opened
  kEmpty,        // an empty text: the column has no box in the dialog
};

struct EditorColumn {
  const char* column;  // the column's name in `data`
  int box;             // the editor's item, -1 for none
  EditorValue value;
  bool updated;  // written by UPDATE (the key, the spectrum, the group number and the
                 // columns without a box are not: UPDATE keeps what they hold)
};

// Every column the editor knows, in the ten-column layout's order, then the 26-column table's.
const std::vector<EditorColumn>& editorColumns();

// The columns of the table `data` as the data source names them, in table order: the order in
// which every listing fills the record list's columns.
celvane::Expected<std::vector<std::string>> dataColumnNames(platform::Connection& database);

// The index of `name` among `columns`, -1 when absent (column names compare without regard to
// case, as SQL's do).
int columnIndex(const std::vector<std::string>& columns, const std::string& name);
inline bool hasColumn(const std::vector<std::string>& columns, const std::string& name) {
  return columnIndex(columns, name) >= 0;
}

struct EditorStatement {
  std::string sql;
  std::vector<platform::Value> params;
};

// Gives the value of one editor column.
using EditorValueOf = std::function<platform::Value(const EditorColumn& column)>;

// "insert into data (<columns>) values (?, ...)" naming every editor column the table has.
EditorStatement editorInsert(const std::vector<std::string>& tableColumns, const platform::Connection& database,
                             const EditorValueOf& valueOf);
// "update data set <column> = ?, ..." for the updated editor columns the table has, without its
// WHERE condition; an empty sql when the table has none of them.
EditorStatement editorUpdate(const std::vector<std::string>& tableColumns, const platform::Connection& database,
                             const EditorValueOf& valueOf);
