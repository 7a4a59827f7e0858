#pragma once
// Moving the microscope stage to one stored cell position through the instrument control: X,
// wait for axis "X" to stop, the preparatory Y call, Y, wait for axis "Y", then a 4000 ms pause
// for the stage to settle. Every wait goes through platform::clock() and is bounded
// (instrument_wait.h), so a stage that never reports "stopped" ends the move with a report
// instead of freezing the program.

#include <string>

#include "acquisition/ngsactivexctrl3.h"

namespace acquisition {

// The pause after the second axis has stopped.
inline constexpr int kStageSettleMs = 4000;

struct StageMoveResult {
  bool ranOut = false;  // an axis never reported "stopped"; the move was abandoned there
  std::string axis;     // that axis ("X" or "Y") when ranOut
};

// Moves to (x, y) in the stage's units. When the X wait runs out, Y is not moved; when either
// wait runs out there is no settling pause.
StageMoveResult moveStageTo(CNgsactivexctrl3& instrument, double x, double y);

}  // namespace acquisition
