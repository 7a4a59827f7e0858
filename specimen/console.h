#pragma once

namespace celvane {

// The console acknowledgement before the process ends on a missing input file. What it does is
// the host's business (the platform layer waits for Enter when stdin is a terminal); without a
// handler it returns at once, as tests, pipes and desktop launchers need.
using AcknowledgementHandler = void (*)();
void setAcknowledgementHandler(AcknowledgementHandler handler);
void waitForAcknowledgement();

}  // namespace celvane
