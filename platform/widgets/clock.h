#pragma once
// Time for the workstation: a plain blocking sleep, the UTC time of day and the time in seconds.
// Everything that waits or stamps file names asks the installed clock, so that a test can run a
// run of many steps in milliseconds (FakeClock) while the program waits as specified.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

struct TimeOfDay {
  int hour = 0;    // 0..23, UTC
  int minute = 0;  // 0..59
  int second = 0;  // 0..59
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Blocks the calling thread for `milliseconds` (no message is handled meanwhile).
  virtual void sleep(int milliseconds) = 0;
  // The current UTC time of day.
  virtual TimeOfDay utcTimeOfDay() = 0;
  // Seconds since 1970-01-01 UTC, as the C library's time() gives them.
  virtual std::int64_t timeSeconds() = 0;
  // A monotonic millisecond count, for bounding waits.
  virtual std::int64_t steadyMilliseconds() = 0;
};

// The clock in use; the system clock unless a test installed another one.
Clock& clock();
// Installs `c` (or the system clock again when null); returns the one it replaces.
std::shared_ptr<Clock> setClock(std::shared_ptr<Clock> c);

// `seconds` since 1970-01-01 UTC, written in UTC by the strftime `format`.
std::string utcText(std::int64_t seconds, const char* format);

// `seconds` since 1970-01-01 UTC as "YYYY-MM-DD HH:MM:SS" (UTC), the date and time the
// workstation writes into its log and its records.
std::string dateTimeText(std::int64_t seconds);

}  // namespace platform
