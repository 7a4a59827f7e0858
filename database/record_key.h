#pragma once
// Which rows of `data` a record's ID names, for every statement that changes or deletes records
// by their ID: the record editor's and the main window's "Delete".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/status.h"
#include "platform/odbc/odbc.h"

// A WHERE condition and its bound parameters.
struct RecordKey {
  std::string filter;
  std::vector<platform::Value> params;
};

// The condition that picks the rows whose ID is `id` exactly: a whole number ("7", "007") the
// rows whose ID reads as that number (an integer ID column) or is that text, any other text
// ("W1-5") the rows of that text. Nothing when no row can have a text ID: comparing an integer
// ID column with a text makes MariaDB take the text as a number (0, or refuse the statement),
// so a text is first looked for among the IDs written as text.
celvane::Expected<std::optional<RecordKey>> recordKey(platform::Connection& database, const std::string& id);

// Deletes the rows of `id` from `data`; the number deleted (0 when there was none, -1 when the
// driver gives no count), or the data source's failure.
celvane::Expected<std::int64_t> deleteRecord(platform::Connection& database, const std::string& id);

// Whether `data` holds a row of `key` (an update that changed nothing may still have matched
// one: MariaDB counts the rows it changed, not those it found).
celvane::Expected<bool> hasRecord(platform::Connection& database, const RecordKey& key);

// "Prompt: No data <done>, the record <id> is not in the table": a statement by ID that found
// no row (`done` is "deleted" or "updated").
std::string recordNotInTableText(const std::string& done, const std::string& id);
