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
  // later statement on it would fail too. A statement that lost the connection may or may not
  // have taken effect: the data source may have done it and lost only its answer.
  bool connectionLost() const { return reach_ == Reach::kConnection; }
  // Whether the database can take no more rows (its file, its disk or its table is full), so
  // that every later statement that adds data would fail too; the statement itself did nothing.
  bool storageFull() const { return reach_ == Reach::kStorage; }
  // The same failure, marked as having lost the connection or as one of full storage.
  Status lostConnection() const;
  Status fullStorage() const;

  // "[SQLSTATE] message", or "OK"; for logs and test output.
  std::string toString() const;

 private:
  bool failed_ = false;
  std::string message_;
  std::string sqlState_;
  int nativeError_ = 0;
  // How far the failure reaches beyond its own statement.
  enum class Reach { kStatement, kConnection, kStorage };
  Reach reach_ = Reach::kStatement;
};

// The failure as the code above the ODBC layer carries it: the message alone.
inline celvane::Status toStatus(const Status& s) {
  return s.ok() ? celvane::Status() : celvane::Status::error(s.message());
}

}  // namespace platform
