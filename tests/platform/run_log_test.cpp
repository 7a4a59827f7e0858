// The run log: entries stamped with the clock's date and time, appended to C:\Log\celvane.log.

#include <gtest/gtest.h>

#include <memory>

#include "platform/widgets/clock.h"
#include "platform/widgets/run_log.h"
#include "tests/doubles/fake_clock.h"

namespace {

TEST(DateTimeTextTest, SecondsSince1970AsUtcDateAndTime) {
  EXPECT_EQ(platform::dateTimeText(0), "1970-01-01 00:00:00");
  // 951782400 is 11016 days of 86400 seconds: 10957 up to the start of 2000, then 31 + 28, which
  // lands on the leap day.
  EXPECT_EQ(platform::dateTimeText(951782400), "2000-02-29 00:00:00");
  EXPECT_EQ(platform::dateTimeText(1797599107), "2026-12-18 13:05:07");
}

TEST(RunLogTest, EntriesAreAppendedWithTheirTimeOneALine) {
  auto clock = std::make_shared<platform::FakeClock>();
  const auto previous = platform::setClock(clock);
  std::vector<std::string> heard;
  platform::setRunLogListener([&](const std::string& line) { heard.push_back(line); });
  // The log may already hold entries, so the comparison is against this text plus the two new
  // lines.
  const std::string before = platform::runLogText();

  platform::logEntry("Positioning started: 2 field(s)");
  // 2000 milliseconds move the stamp from 13:05:07 to 13:05:09.
  clock->advance(2000);
  // CR and LF each become one space, hence the two blanks in the expected entry.
  platform::logEntry("a line\r\nend within");
  EXPECT_EQ(platform::runLogText(), before +
                                        "2026-12-18 13:05:07  Positioning started: 2 field(s)\n"
                                        "2026-12-18 13:05:09  a line  end within\n");
  EXPECT_EQ(heard, (std::vector<std::string>{"2026-12-18 13:05:07  Positioning started: 2 field(s)",
                                             "2026-12-18 13:05:09  a line  end within"}));
  // The listener refers to the local vector heard, so it is taken out before the test returns.
  platform::setRunLogListener(nullptr);
  platform::setClock(previous);
}

}  // namespace
