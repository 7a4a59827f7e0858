#pragma once
// How a failure travels through the workstation's code: an ok Status, or one with the message
// the user is shown; an Expected<T> holds either a value or the Status that says why there is
// none. Shaped like LevelDB's Status: cheap to move, returned by value, never thrown.
//
// The ODBC layer's platform::Status is the same shape with the data source's SQLSTATE and
// native code beside the message; toStatus turns one into the other where a caller needs only
// the text.

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace celvane {

// What kind of failure a Status is, for the callers that handle kinds differently.
enum class StatusCode {
  kOk,
  kFailed,      // any failure not told apart below
  kCannotRead,  // a file that cannot be opened or read
  kTooLarge,    // a file that holds more than its reader takes
  kMalformed,   // an input not in its format; line() says where
};

class Status {
 public:
  // An ok status.
  Status() = default;
  // A failure whose `message` is shown as it is. `line` is the 1-based line of an input file
  // where the fault is, 0 when the failure has no line.
  static Status error(std::string message, int line = 0) {
    return error(StatusCode::kFailed, std::move(message), line);
  }
  // The same, of the kind `code` (not kOk).
  static Status error(StatusCode code, std::string message, int line = 0) {
    assert(code != StatusCode::kOk);
    Status s;
    s.code_ = code;
    s.message_ = std::move(message);
    s.line_ = line;
    return s;
  }

  bool ok() const { return code_ == StatusCode::kOk; }
  explicit operator bool() const { return ok(); }
  StatusCode code() const { return code_; }
  // Empty when ok().
  const std::string& message() const { return message_; }
  // The 1-based line of the fault in the input it came from; 0 when none.
  int line() const { return line_; }

 private:
  StatusCode code_ = StatusCode::kOk;
  std::string message_;
  int line_ = 0;
};

// A value, or the Status of the failure that left none. An Expected made from an ok Status is a
// programming error.
template <class T>
class Expected {
 public:
  Expected(T value) : value_(std::move(value)) {}  // NOLINT: implicit, as a return value
  Expected(Status failure) : status_(std::move(failure)) { assert(!status_.ok()); }  // NOLINT

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  // The failure; an ok Status when there is a value.
  const Status& status() const { return status_; }
  const std::string& message() const { return status_.message(); }

  // The value; only when ok().
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace celvane
