/*
 * Models three motor axes without any waiting: moveMotor stores where and when a move starts and
 * ends, and later calls work out the position or the moving state from the clock.
 */
#include "acquisition/simulated_stage.h"

#include <cmath>

#include "acquisition/instrument_codes.h"
#include "platform/widgets/clock.h"

namespace acquisition {
namespace {

std::int64_t nowMs() { return platform::clock().steadyMilliseconds(); }

}  // namespace

double SimulatedStage::Axis::at(std::int64_t now) const {
  // The second test covers moves without duration and keeps the divisor below positive.
  if (now >= endMs || endMs <= startMs) return to;
  return from + (to - from) * static_cast<double>(now - startMs) / static_cast<double>(endMs - startMs);
}

SimulatedStage::Axis* SimulatedStage::axis(const QString& name) {
  return const_cast<Axis*>(static_cast<const SimulatedStage*>(this)->axis(name));
}

const SimulatedStage::Axis* SimulatedStage::axis(const QString& name) const {
  const QString n = name.trimmed().toUpper();
  if (n == "X") return &x_;
  if (n == "Y") return &y_;
  if (n == "Z") return &z_;
  return nullptr;
}

double SimulatedStage::position(const QString& name) const {
  const Axis* a = axis(name);
  return a ? a->at(nowMs()) : 0.0;
}

std::int32_t SimulatedStage::moveMotor(const QString& motorName, double positionValue, const QString&,
                                       std::int32_t mode) {
  Axis* a = axis(motorName);
  if (!a || !std::isfinite(positionValue)) return -1;
  if (mode == kMovePrepare) return 0;
  if (mode != kMoveAbsolute && mode != kMoveRelative) return -1;
  const std::int64_t now = nowMs();
  // A move given during another starts from the point reached so far, and a relative distance
  // counts from there, not from the old target.
  const double from = a->at(now);
  const double to = mode == kMoveRelative ? from + positionValue : positionValue;
  // mm/s is micrometres per millisecond.
  const double speed = settings_.stageSpeedMmPerS;
  a->from = from;
  a->to = to;
  a->startMs = now;
  // 500 micrometres at 10 mm/s take 50 ms; a speed of zero or less arrives at once.
  a->endMs = now + (speed > 0 ? static_cast<std::int64_t>(std::ceil(std::abs(to - from) / speed)) : 0);
  return 0;
}

std::int32_t SimulatedStage::getMotorStatus(const QString& motorName, std::int32_t) {
  const Axis* a = axis(motorName);
  // An unknown axis reads as standing still.
  return a && nowMs() < a->endMs ? 1 : 0;
}

}  // namespace acquisition
