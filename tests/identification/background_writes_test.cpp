// Buffers handed to BackgroundWrites reach their sinks whole and in the order handed over, each
// sink its own, on a thread of their own or on the caller's; a sink that fails is reported by
// finish(), and the writes still go on to the end.

#include <gtest/gtest.h>

#include <string>

#include "identification/background_writes.h"

namespace {

using identification::BackgroundWrites;

TEST(BackgroundWrites, EverySinkGetsItsBuffersWholeInOrder) {
  for (const bool ownThread : {false, true}) {
    SCOPED_TRACE(ownThread ? "own thread" : "caller's thread");
    std::string first, second, expectedFirst, expectedSecond;
    const BackgroundWrites::Sink toFirst = [&](std::string_view b) { return first.append(b), true; };
    const BackgroundWrites::Sink toSecond = [&](std::string_view b) { return second.append(b), true; };
    BackgroundWrites writes(ownThread);
    std::string buffer;
    // More buffers than wait at a time, so that the caller has to wait for the writes.
    for (int k = 0; k < 200; ++k) {
      buffer.append(std::to_string(k)).append(static_cast<std::size_t>(k % 7) * 100, 'a' + static_cast<char>(k % 26));
      (k % 3 ? expectedFirst : expectedSecond) += buffer;
      writes.append(k % 3 ? toFirst : toSecond, buffer);
      EXPECT_TRUE(buffer.empty());
    }
    EXPECT_TRUE(writes.finish());
    EXPECT_EQ(first, expectedFirst);
    EXPECT_EQ(second, expectedSecond);
  }
}

TEST(BackgroundWrites, ASinkThatFailsIsReportedAndTheOthersWriteOn) {
  for (const bool ownThread : {false, true}) {
    SCOPED_TRACE(ownThread ? "own thread" : "caller's thread");
    std::string written;
    int calls = 0;
    const BackgroundWrites::Sink full = [&](std::string_view) { return ++calls, false; };
    const BackgroundWrites::Sink fine = [&](std::string_view b) { return written.append(b), true; };
    BackgroundWrites writes(ownThread);
    std::string buffer = "lost";
    writes.append(full, buffer);
    buffer = "kept";
    writes.append(fine, buffer);
    EXPECT_FALSE(writes.finish());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(written, "kept");
  }
}

}  // namespace
