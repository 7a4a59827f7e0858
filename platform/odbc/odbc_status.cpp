/*
 * Builds failed statuses, marks copies of them with how far the failure reaches, and renders them
 * as text.
 */
#include "platform/odbc/odbc_status.h"

#include <utility>

namespace platform {

Status Status::error(std::string message, std::string sqlState, int nativeError) {
  Status s;
  s.failed_ = true;
  s.message_ = std::move(message);
  s.sqlState_ = std::move(sqlState);
  s.nativeError_ = nativeError;
  return s;
}

Status Status::lostConnection() const {
  Status s = *this;
  s.reach_ = Reach::kConnection;
  return s;
}

Status Status::fullStorage() const {
  // `reach_` holds a single value, so this mark replaces an earlier lost-connection mark; text and
  // codes stay.
  Status s = *this;
  s.reach_ = Reach::kStorage;
  return s;
}

std::string Status::toString() const {
  if (ok()) return "OK";
  if (sqlState_.empty()) return message_;
  return "[" + sqlState_ + "] " + message_;
}

}  // namespace platform
