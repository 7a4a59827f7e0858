#pragma once
// The microscope stage as a device: axes "X", "Y" (and "Z") in micrometres, moved and watched
// with the arguments and results of the instrument control's motor operations. The workstation's
// simulated stage implements it (simulated_stage.h); tests put a recording stub behind it.
// No call throws.

#include <QString>

#include <cstdint>

namespace acquisition {

class Stage {
 public:
  virtual ~Stage() = default;

  // Moves axis `motorName` as `mode` says (kMoveAbsolute, kMoveRelative, kMovePrepare) by or to
  // `positionValue` micrometres; returns at once, the move goes on.
  virtual std::int32_t moveMotor(const QString& motorName, double positionValue,
                                 const QString& positionName, std::int32_t mode) = 0;
  // 0 once the axis has stopped, non-zero while it moves.
  virtual std::int32_t getMotorStatus(const QString& motorName, std::int32_t motorId) = 0;
  // Where the axis is now, micrometres, moving or not. Not an operation of the control.
  virtual double position(const QString& motorName) const = 0;
};

}  // namespace acquisition
