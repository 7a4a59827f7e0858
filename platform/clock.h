#pragma once
// Time for the workstation: a plain blocking sleep, the UTC time of day and the time in seconds.
// Everything that waits or stamps file names asks the installed clock, so that a test can run a
// run of many steps in milliseconds (FakeClock) while the program waits as specified.

#include <cstdint>
#include <memory>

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

// A clock for tests: sleeping advances its time at once, without blocking.
class FakeClock : public Clock {
 public:
  void sleep(int milliseconds) override;
  TimeOfDay utcTimeOfDay() override;
  std::int64_t timeSeconds() override;
  std::int64_t steadyMilliseconds() override;

  // Moves the clock forward by `milliseconds`.
  void advance(std::int64_t milliseconds) { nowMs_ += milliseconds; }
  // Total of all sleeps asked for so far.
  std::int64_t sleptMilliseconds() const { return sleptMs_; }
  int sleepCalls() const { return sleepCalls_; }

  // Milliseconds since 1970-01-01 UTC; starts at 2026-12-18 13:05:07.
  std::int64_t nowMs_ = 1797599107000;

 private:
  std::int64_t sleptMs_ = 0;
  int sleepCalls_ = 0;
};

}  // namespace platform
