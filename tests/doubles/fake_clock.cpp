/*
 * Every reading derives from the one counter nowMs_, so they agree.
 */
#include "tests/doubles/fake_clock.h"

namespace platform {

void FakeClock::sleep(int milliseconds) {
  ++sleepCalls_;
  // Such a call is counted but moves no time.
  if (milliseconds <= 0) return;
  sleptMs_ += milliseconds;
  nowMs_ += milliseconds;
}

TimeOfDay FakeClock::utcTimeOfDay() {
  // The start value leaves 47107, giving 13, 5 and 7.
  std::int64_t secondsOfDay = (nowMs_ / 1000) % 86400;
  return {static_cast<int>(secondsOfDay / 3600), static_cast<int>(secondsOfDay / 60 % 60),
          static_cast<int>(secondsOfDay % 60)};
}

std::int64_t FakeClock::timeSeconds() { return nowMs_ / 1000; }

std::int64_t FakeClock::steadyMilliseconds() { return nowMs_; }

}  // namespace platform
