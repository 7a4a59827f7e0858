#pragma once
// Bounded waits on the instrument control. The control is polled on the user-interface thread
// (200 ms apart, as the stage and the acquisition expect); a control that never gives the awaited
// answer must not freeze the program, so every wait gives up after kInstrumentWaitLimitMs and says
// so, and the caller reports "the instrument did not answer" in its own words.
//
// Sleeping goes through platform::clock(), so a test with a FakeClock runs a wait of any length
// at once and can count the sleeps.

#include <cstdint>

#include "platform/widgets/clock.h"

namespace acquisition {

// The pause between two polls of the motor status or the acquisition id.
inline constexpr int kInstrumentPollIntervalMs = 200;
// How long a wait goes on without the awaited answer: long enough for any stage move or
// acquisition of the workstation (at most a few seconds each), short enough to notice a hang.
inline constexpr int kInstrumentWaitLimitMs = 30000;
// A second bound, on the number of polls, so that a wait without pauses under a clock that does
// not advance (a FakeClock) still ends.
inline constexpr int kInstrumentMaxPolls = 1000000;

enum class PollPause {
  // Poll, pause, then test the answer: the pause follows the last poll too. This is the
  // acquisition-id wait (ask for the id, wait 200 ms, repeat while it is not positive).
  kAfterEachPoll,
  // Poll, test, and pause only before the next poll. This gives the motor-status wait's pattern
  // (read; while moving: read again, pause): the same reads and the same pauses.
  kBetweenPolls,
};

struct InstrumentWaitOptions {
  int intervalMs = kInstrumentPollIntervalMs;  // 0: poll again at once
  int limitMs = kInstrumentWaitLimitMs;
  PollPause pause = PollPause::kAfterEachPoll;
  int maxPolls = kInstrumentMaxPolls;
};

struct InstrumentWaitResult {
  std::int32_t value = 0;  // the last answer polled
  int polls = 0;           // how many times the instrument was asked
  bool ranOut = false;     // true when the wait gave up before `done` held
};

// Calls `poll` (returning the control's 32-bit answer) until `done(answer)` holds, pausing as
// `options` say. Gives up, with ranOut set, once the clock shows `limitMs` or more since the
// start, or after `maxPolls` polls, whichever comes first; `poll` is always called at least once.
template <class Poll, class Done>
InstrumentWaitResult waitForInstrument(Poll&& poll, Done&& done,
                                       const InstrumentWaitOptions& options = {}) {
  platform::Clock& clock = platform::clock();
  const std::int64_t start = clock.steadyMilliseconds();
  InstrumentWaitResult result;
  for (;;) {
    result.value = poll();
    ++result.polls;
    if (options.pause == PollPause::kAfterEachPoll && options.intervalMs > 0)
      clock.sleep(options.intervalMs);
    if (done(result.value)) return result;
    if (clock.steadyMilliseconds() - start >= options.limitMs || result.polls >= options.maxPolls) {
      result.ranOut = true;
      return result;
    }
    if (options.pause == PollPause::kBetweenPolls && options.intervalMs > 0)
      clock.sleep(options.intervalMs);
  }
}

}  // namespace acquisition
