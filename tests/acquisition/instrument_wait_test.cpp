/*
 * Checks the polling loop behind the instrument waits without spending real time. The fixture
 * swaps the platform clock for a fake one, each test hands waitForInstrument a poll and a
 * condition that accepts its answer, and the result is compared with the milliseconds the fake
 * clock recorded. The polls come from a scripted queue, from a lambda that moves the clock itself,
 * or from a control that is either unconnected or backed by a recorder.
 */
#include "acquisition/instrument_wait.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "acquisition/ngsactivexctrl3.h"
#include "tests/doubles/recording_instrument.h"
#include "platform/widgets/clock.h"
#include "tests/doubles/fake_clock.h"

using acquisition::InstrumentWaitOptions;
using acquisition::kInstrumentPollIntervalMs;
using acquisition::kInstrumentWaitLimitMs;
using acquisition::PollPause;
using acquisition::waitForInstrument;

namespace {

class InstrumentWait : public ::testing::Test {
 protected:
  // setClock hands back the clock it replaces; TearDown must reinstall that one, or later tests in
  // the same process would run on this fixture's fake clock.
  void SetUp() override { previous_ = platform::setClock(clock_); }
  void TearDown() override { platform::setClock(previous_); }

  // A poll that gives the scripted answers in turn, then repeats the last one.
  auto answers(std::deque<std::int32_t> script) {
    // The returned poll reads this member through the captured fixture, so a second call in one
    // test would also change the answers of the first poll. The script must hold at least one
    // value, because front() on an empty deque is undefined.
    script_ = std::move(script);
    return [this] {
      ++asked_;
      std::int32_t v = script_.front();
      if (script_.size() > 1) script_.pop_front();
      return v;
    };
  }

  std::shared_ptr<platform::FakeClock> clock_ = std::make_shared<platform::FakeClock>();
  std::shared_ptr<platform::Clock> previous_;
  std::deque<std::int32_t> script_;
  int asked_ = 0;
};

TEST_F(InstrumentWait, EndsOnTheAwaitedAnswerPausingAfterEachPoll) {
  auto r = waitForInstrument(answers({0, -1, 0, 12}), [](std::int32_t id) { return id > 0; });
  EXPECT_FALSE(r.ranOut);
  EXPECT_EQ(r.value, 12);
  EXPECT_EQ(r.polls, 4);
  EXPECT_EQ(asked_, 4);
  // The acquisition id is asked for and then 200 ms pass, the last time included.
  EXPECT_EQ(clock_->sleptMilliseconds(), 4 * kInstrumentPollIntervalMs);
}

TEST_F(InstrumentWait, PausesOnlyBetweenPollsWhenAsked) {
  InstrumentWaitOptions options;
  options.pause = PollPause::kBetweenPolls;
  auto r = waitForInstrument(answers({1, 1, 0}), [](std::int32_t s) { return s == 0; }, options);
  EXPECT_FALSE(r.ranOut);
  EXPECT_EQ(r.polls, 3);
  // Three polls have two gaps between them, so two pauses are slept and none follows the accepted
  // answer.
  EXPECT_EQ(clock_->sleptMilliseconds(), 2 * kInstrumentPollIntervalMs);
}

TEST_F(InstrumentWait, GivesUpAtTheLimit) {
  auto r = waitForInstrument(answers({1}), [](std::int32_t s) { return s == 0; });
  EXPECT_TRUE(r.ranOut);
  EXPECT_EQ(r.value, 1);
  EXPECT_EQ(r.polls, kInstrumentWaitLimitMs / kInstrumentPollIntervalMs);
  EXPECT_EQ(clock_->sleptMilliseconds(), kInstrumentWaitLimitMs);
}

TEST_F(InstrumentWait, CountsTimeSpentInThePollItself) {
  // An instrument that takes 10 s to answer each time: three answers and the wait is over.
  auto slow = [this] {
    // The clock moves inside the poll, so a limit that added up the pauses alone would allow far
    // more than three polls.
    clock_->advance(10000);
    return -1;
  };
  auto r = waitForInstrument(slow, [](std::int32_t id) { return id != -1; });
  EXPECT_TRUE(r.ranOut);
  EXPECT_EQ(r.polls, 3);
}

TEST_F(InstrumentWait, AWaitWithoutPausesEndsUnderAStoppedClock) {
  InstrumentWaitOptions options;
  // With no pause and a poll that takes no time the fake clock stands still, so the time limit
  // can't be reached and maxPolls has to end the loop.
  options.intervalMs = 0;
  options.maxPolls = 500;
  auto r = waitForInstrument(answers({-1}), [](std::int32_t id) { return id != -1; }, options);
  EXPECT_TRUE(r.ranOut);
  EXPECT_EQ(r.polls, 500);
  EXPECT_EQ(clock_->sleepCalls(), 0);
}

TEST_F(InstrumentWait, EveryWaitEndsAtOnceOnTheUnconnectedInstrument) {
  CNgsactivexctrl3 control;
  auto motor = waitForInstrument([&] { return control.GetMotorStatus("X", 0); },
                                 [](std::int32_t s) { return s == 0; });
  auto acquisition = waitForInstrument([&] { return control.GetAcqID(); },
                                       [](std::int32_t id) { return id > 0; });
  auto active = waitForInstrument([&] { return control.GetActiveData("Spectrum"); },
                                  [](std::int32_t id) { return id != -1; });
  for (const auto& r : {motor, acquisition, active}) {
    EXPECT_FALSE(r.ranOut);
    EXPECT_EQ(r.polls, 1);
  }
}

// The stage waits for an axis as: read; while moving, read again and pause 200 ms.
TEST_F(InstrumentWait, MotorWaitMatchesTheStageLoop) {
  auto recorder = std::make_shared<acquisition::RecordingInstrument>();
  recorder->script("GetMotorStatus", {3, 3, 3, 0});
  CNgsactivexctrl3 control(recorder, recorder);
  InstrumentWaitOptions options;
  options.pause = PollPause::kBetweenPolls;
  auto r = waitForInstrument([&] { return control.GetMotorStatus("Y", 0); },
                             [](std::int32_t s) { return s == 0; }, options);
  EXPECT_FALSE(r.ranOut);
  EXPECT_EQ(recorder->count("GetMotorStatus"), 4);
  // Three moving answers cost one pause each; the fourth, 0, ends the wait without another.
  EXPECT_EQ(clock_->sleptMilliseconds(), 3 * kInstrumentPollIntervalMs);
  EXPECT_EQ(recorder->calls.back().text(), "GetMotorStatus(Y, 0)");
}

}  // namespace
