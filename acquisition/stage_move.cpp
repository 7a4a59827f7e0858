#include "acquisition/stage_move.h"

#include "acquisition/instrument_codes.h"
#include "acquisition/instrument_wait.h"

namespace acquisition {
namespace {

// Reads the motor status of `axis` until it is 0 (stopped), pausing between reads only: a stage
// that has already stopped costs no pause.
bool waitForAxis(CNgsactivexctrl3& instrument, const QString& axis) {
  InstrumentWaitOptions options;
  options.pause = PollPause::kBetweenPolls;
  InstrumentWaitResult r = waitForInstrument([&] { return instrument.GetMotorStatus(axis, 0); },
                                             [](std::int32_t status) { return status == 0; }, options);
  return !r.ranOut;
}

}  // namespace

StageMoveResult moveStageTo(CNgsactivexctrl3& instrument, double x, double y) {
  instrument.MoveMotor("X", x, "", kMoveAbsolute);
  if (!waitForAxis(instrument, "X")) return {true, "X"};
  instrument.MoveMotor("Y", kPreparePositionValue, "", kMovePrepare);
  instrument.MoveMotor("Y", y, "", kMoveAbsolute);
  if (!waitForAxis(instrument, "Y")) return {true, "Y"};
  platform::clock().sleep(kStageSettleMs);
  return {};
}

}  // namespace acquisition
