#pragma once
// The outcome of a database call: ok, or the data source's own diagnostic text with the SQLSTATE
// and the native error code of its first record. Shaped like LevelDB's Status: cheap to copy,
// returned by value, never thrown.

#include <string>

#include "formats/status.h"

namespace platform {

class Status {
 public:
  // An ok status.
  Status() = default;

  // A failure. `message` is shown to the user as it is (the driver's text, one record a line).
  static Status error(std::string message, std::string sqlState = {}, int nativeError = 0);

  bool ok() const { return !failed_; }
  // Empty when ok(). Otherwise the text of every diagnostic record the data source gave, in its
  // order, one a line, each with its driver-manager and driver prefix ("[unixODBC][Driver
  // Manager]Data source name not found..."), or the layer's own text for misuse (no connection,
  // no current row, a column out of range).
  const std::string& message() const { return message_; }
  // Five-character SQLSTATE of the first record ("28000", "IM002"); empty when ok() or when the
  // failure did not come from the data source.
  const std::string& sqlState() const { return sqlState_; }
  // The data source's own error number of the first record (1045 for a refused MariaDB login);
  // 0 when it gave none.
  int nativeError() const { return nativeError_; }

  // Whether the failure lost the connection: the data source went away or dropped it, so every
  // later statement on it would fail too.
  bool connectionLost() const { return connectionLost_; }
  // The same failure, marked as having lost the connection.
  Status lostConnection() const;

  // "[SQLSTATE] message", or "OK"; for logs and test output.
  std::string toString() const;

 private:
  bool failed_ = false;
  std::string message_;
  std::string sqlState_;
  int nativeError_ = 0;
  bool connectionLost_ = false;
};

// The failure as the code above the ODBC layer carries it: the message alone.
inline celvane::Status toStatus(const Status& s) {
  return s.ok() ? celvane::Status() : celvane::Status::error(s.message());
}

}  // namespace platform
