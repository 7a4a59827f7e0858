#pragma once
// Internal to the ODBC layer (included only by odbc*.cpp): a move-only owner of one ODBC handle,
// and the single place where every ODBC return code is turned into a Status.

#include <sql.h>
#include <sqlext.h>

#include "platform/odbc/odbc_status.h"

namespace platform::odbc_detail {

class Handle {
 public:
  Handle() = default;
  Handle(SQLSMALLINT type, SQLHANDLE handle) : type_(type), handle_(handle) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept;
  Handle& operator=(Handle&& other) noexcept;
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  SQLHANDLE get() const { return handle_; }
  SQLSMALLINT type() const { return type_; }
  explicit operator bool() const { return handle_ != SQL_NULL_HANDLE; }
  // Frees the handle (a statement's open cursor goes with it); a no-op when empty.
  void reset();

 private:
  SQLSMALLINT type_ = 0;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// Allocates a handle of `type` under `parent` (SQL_NULL_HANDLE for an environment). On failure
// `out` stays empty and the Status carries the parent's diagnostics.
Status allocate(SQLSMALLINT type, const Handle& parent, Handle* out);

// Success, success with information and "no data" (a searched delete that matched nothing) are
// ok; anything else collects every diagnostic record of `handle`. `call` names the ODBC function
// for the rare failure that leaves no record.
Status check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* call);
inline Status check(SQLRETURN rc, const Handle& handle, const char* call) {
  return check(rc, handle.type(), handle.get(), call);
}

// The SQLSTATE of the first diagnostic record of `handle`, or "" when there is none.
std::string firstSqlState(const Handle& handle);

}  // namespace platform::odbc_detail
