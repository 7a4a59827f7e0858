/*
 * Holds one process-wide clock that callers reach through clock() and replace through setClock(),
 * beside helpers that format a given time in UTC without asking that clock.
 */
#include "platform/widgets/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {
namespace {

class SystemClock : public Clock {
 public:
  void sleep(int milliseconds) override {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
  TimeOfDay utcTimeOfDay() override {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return {utc.tm_hour, utc.tm_min, utc.tm_sec};
  }
  std::int64_t timeSeconds() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  std::int64_t steadyMilliseconds() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
};

// Created on first use, so code running during static initialisation also finds a clock.
std::shared_ptr<Clock>& installed() {
  static std::shared_ptr<Clock> c = std::make_shared<SystemClock>();
  return c;
}

}  // namespace

Clock& clock() { return *installed(); }

std::string utcText(std::int64_t seconds, const char* format) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[64];
  // strftime returns 0 when the text and its terminator exceed 64 bytes, which gives an empty
  // string; the 19 characters of dateTimeText fit.
  const std::size_t length = std::strftime(text, sizeof text, format, &utc);
  return std::string(text, length);
}

std::string dateTimeText(std::int64_t seconds) { return utcText(seconds, "%Y-%m-%d %H:%M:%S"); }

std::shared_ptr<Clock> setClock(std::shared_ptr<Clock> c) {
  auto previous = installed();
  // A reference obtained earlier from clock() stays valid only while someone holds the replaced
  // clock.
  installed() = c ? std::move(c) : std::make_shared<SystemClock>();
  return previous;
}

}  // namespace platform
