#pragma once
// Internal to the ODBC layer: the rows of a read that comes beside the ODBC driver, through the
// database's own library (Connection::readTable), as Result reads them. Only the current row is
// held, in the library's own memory, and its texts are handed out where they lie, valid until
// next().

#include <string>
#include <string_view>

#include "platform/odbc/odbc_status.h"

namespace platform {

class BesideRows {
 public:
  virtual ~BesideRows() = default;
  // Moves to the next row; false after the last row or on an error (status() tells which).
  virtual bool next() = 0;
  virtual int columns() const = 0;
  virtual std::string columnName(int column) const = 0;
  // Column `column` of the current row; valid until next(). Callers check the range.
  virtual bool isNull(int column) const = 0;
  virtual std::string_view field(int column) const = 0;
  virtual const Status& status() const = 0;
};

}  // namespace platform
