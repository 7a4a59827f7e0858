#pragma once

namespace celvane {

// The console acknowledgement before the process ends on a missing input file: waits for Enter
// when stdin is a terminal, returns at once otherwise (tests, pipes, a desktop launcher).
void waitForAcknowledgement();

}  // namespace celvane
