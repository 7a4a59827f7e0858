#pragma once
// The simulated microscope stage, the workstation's default stage. Like a microscope program's
// demo stage it keeps each axis's move in plain members and answers each call from them and the
// platform clock: a move sets a target and a finish time, a status query compares the clock with
// it. No thread, no sleep inside a call.
//
// Axes "X", "Y", "Z" in micrometres, starting at 0 (names compared without case or blanks).
//   MoveMotor(axis, v, "", kMoveAbsolute)  moves to v; kMoveRelative moves by v; kMovePrepare
//                          readies the axis and moves nothing. A move takes |distance| / speed
//                          (the settings' stage speed); returns 0, or -1 for an unknown axis, a
//                          value that is not a number or an unknown mode.
//   GetMotorStatus(axis, id)  1 while the axis moves, 0 once it has arrived (0 for an unknown
//                          axis, which never moves).

#include <cstdint>

#include "acquisition/instrument_settings.h"
#include "acquisition/stage.h"

namespace acquisition {

class SimulatedStage : public Stage {
 public:
  // `settings` must outlive the stage; its speed is read at each move.
  explicit SimulatedStage(const InstrumentSettings& settings) : settings_(settings) {}

  std::int32_t moveMotor(const QString& motorName, double positionValue, const QString& positionName,
                         std::int32_t mode) override;
  std::int32_t getMotorStatus(const QString& motorName, std::int32_t motorId) override;
  double position(const QString& motorName) const override;

 private:
  struct Axis {
    double from = 0, to = 0;
    std::int64_t startMs = 0, endMs = 0;
    double at(std::int64_t nowMs) const;
  };

  Axis* axis(const QString& name);
  const Axis* axis(const QString& name) const;

  const InstrumentSettings& settings_;
  Axis x_, y_, z_;
};

}  // namespace acquisition
