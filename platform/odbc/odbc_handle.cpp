/*
 * Owns ODBC handles, allocates them, and turns return codes and their diagnostic records into a
 * Status. When an allocation fails, allocate() hands the parent to check(), because a handle that
 * was never made has no records to read. The records describe the latest call on a handle, so
 * check() has to run before another ODBC call on the same one.
 */
#include "platform/odbc/odbc_handle.h"

#include <string>
#include <vector>

namespace platform::odbc_detail {

Handle::Handle(Handle&& other) noexcept : type_(other.type_), handle_(other.handle_) {
  other.handle_ = SQL_NULL_HANDLE;
}

Handle& Handle::operator=(Handle&& other) noexcept {
  // Without this test a self-move would free the handle and leave the object empty.
  if (this != &other) {
    reset();
    type_ = other.type_;
    handle_ = other.handle_;
    other.handle_ = SQL_NULL_HANDLE;
  }
  return *this;
}

void Handle::reset() {
  if (handle_ == SQL_NULL_HANDLE) return;
  SQLFreeHandle(type_, handle_);
  // Cleared so that the destructor, running after an explicit reset(), does not free the handle
  // twice.
  handle_ = SQL_NULL_HANDLE;
}

Status allocate(SQLSMALLINT type, const Handle& parent, Handle* out) {
  SQLHANDLE h = SQL_NULL_HANDLE;
  SQLRETURN rc = SQLAllocHandle(type, parent.get(), &h);
  if (!SQL_SUCCEEDED(rc)) {
    // An environment has no parent to carry diagnostics; the others report on their parent.
    if (type == SQL_HANDLE_ENV) return Status::error("The ODBC driver manager could not be initialised");
    return check(rc, parent, "SQLAllocHandle");
  }
  *out = Handle(type, h);
  return Status();
}

Status check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* call) {
  if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return Status();

  std::string message;
  std::string firstState;
  int firstNative = 0;
  if (handle != SQL_NULL_HANDLE && rc != SQL_INVALID_HANDLE) {
    // unixODBC numbers the records from 1 and answers SQL_NO_DATA past the last one.
    std::vector<SQLCHAR> text(1024);
    for (SQLSMALLINT record = 1;; ++record) {
      SQLCHAR state[6] = {};
      SQLINTEGER native = 0;
      SQLSMALLINT length = 0;
      SQLRETURN d = SQLGetDiagRec(handleType, handle, record, state, &native, text.data(),
                                  static_cast<SQLSMALLINT>(text.size()), &length);
      // `length` is the full message length without its terminator, so a 1500-byte record does not
      // fit the 1024-byte buffer: it grows to 1501 and the same record is read again.
      if (d == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(text.size())) {
        text.resize(static_cast<size_t>(length) + 1);
        d = SQLGetDiagRec(handleType, handle, record, state, &native, text.data(),
                          static_cast<SQLSMALLINT>(text.size()), &length);
      }
      if (!SQL_SUCCEEDED(d)) break;
      if (record == 1) {
        firstState = reinterpret_cast<const char*>(state);
        firstNative = static_cast<int>(native);
      }
      if (!message.empty()) message += '\n';
      message.append(reinterpret_cast<const char*>(text.data()));
    }
  }
  // An invalid handle skips the loop above and ends here too, for example as "SQLAllocHandle
  // failed with return code -2 and no diagnostic record".
  if (message.empty()) {
    message = std::string(call) + " failed with return code " + std::to_string(rc) +
              " and no diagnostic record";
  }
  return Status::error(std::move(message), std::move(firstState), firstNative);
}

std::string firstSqlState(const Handle& handle) {
  SQLCHAR state[6] = {};
  SQLINTEGER native = 0;
  // Too short for most messages on purpose: a cut text still counts as success, and the state
  // arrives whole.
  SQLCHAR text[8];
  SQLSMALLINT length = 0;
  SQLRETURN d = SQLGetDiagRec(handle.type(), handle.get(), 1, state, &native, text,
                              sizeof text, &length);
  if (!SQL_SUCCEEDED(d)) return {};
  return reinterpret_cast<const char*>(state);
}

}  // namespace platform::odbc_detail
