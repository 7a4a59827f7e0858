#pragma once
// The acquisition timer state machine: five timers tick for the whole life of the window, and on
// each tick only the timer of the active run does one step of it.
//
//   timer 1, RUN_TOUR       one stage tour step      (stage_tour.h)
//   timer 2, RUN_SPECTRA    one acquisition step     (acquisition_run.h)
//   timer 3, RUN_REALTIME   one real-time step       (realtime.h)
//   timer 5, RUN_POSITION   one positioning step     (positioning.h)
// Timer 4 never acts; no timer acts in RUN_IDLE or RUN_FINISHED.

#include <string>

#include "acquisition/workflow_data.h"
#include "acquisition/workflow_host.h"

namespace acquisition {

struct TickOutcome {
  bool stepped = false;  // a step ran
  bool ended = false;    // that step has ended its run
};

// Handles one tick of timer `timer`: the step of the active run when the timer is its own, then
// the run's progress on the host (taken away once no positioning, acquisition or tour runs).
TickOutcome runTimerTick(WorkflowData& data, WorkflowHost& host, int timer);

// Shows how far the active run is ("Field 2 of 3", "Spectrum 7 of 36", "Stage position 4 of 36":
// fields positioned, positions measured or visited, out of those of the run); takes the progress
// away when no positioning, acquisition or tour runs.
void showRunProgress(const WorkflowData& data, WorkflowHost& host);

// Where the active positioning, acquisition or tour run is, counted as its progress is, for the
// status line once it is stopped: "Stopped at field 2 of 3", "Stopped at spectrum 6 of 41",
// "Stopped at stage position 4 of 36". Empty when none of them runs.
std::string stoppedText(const WorkflowData& data);

}  // namespace acquisition
