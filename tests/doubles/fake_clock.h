#pragma once

#include <cstdint>

#include "platform/widgets/clock.h"

namespace platform {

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
