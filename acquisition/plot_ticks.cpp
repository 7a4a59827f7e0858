#include "acquisition/plot_ticks.h"

#include <QValueAxis>

#include <cmath>

namespace acquisition {

double roundTickStep(double span, int targetTicks) {
  if (!(span > 0.0) || !std::isfinite(span) || targetTicks < 1) return 0.0;
  const double raw = span / targetTicks;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double normalised = raw / magnitude;  // in [1, 10)
  // The thresholds are the geometric means of neighbouring steps, so the step chosen is the
  // nearest on a logarithmic scale.
  double factor = 10.0;
  if (normalised < std::sqrt(2.0)) factor = 1.0;
  else if (normalised < std::sqrt(10.0)) factor = 2.0;
  else if (normalised < std::sqrt(50.0)) factor = 5.0;
  return factor * magnitude;
}

void useRoundTicks(QValueAxis* axis) {
  // Ticks at anchor + k * step: an anchor of 0 puts them on whole multiples of the step.
  axis->setTickAnchor(0.0);
  setRoundRange(axis, axis->min(), axis->max());
}

void setRoundRange(QValueAxis* axis, double min, double max) {
  const double step = roundTickStep(max - min, kTargetTicks);
  if (step <= 0.0) {
    // A span too wide for a double (bounds near the largest double) has no step: the axis's own
    // evenly spaced ticks serve it.
    axis->setTickType(QValueAxis::TicksFixed);
    axis->setRange(min, max);
    return;
  }
  if (axis->tickType() != QValueAxis::TicksDynamic) {
    axis->setRange(min, max);
    axis->setTickInterval(step);
    axis->setTickType(QValueAxis::TicksDynamic);
    return;
  }
  if (step == axis->tickInterval()) {
    axis->setRange(min, max);
  } else if (step < axis->tickInterval()) {
    // Narrowing: the old, larger step over the new range first.
    axis->setRange(min, max);
    axis->setTickInterval(step);
  } else {
    axis->setTickInterval(step);
    axis->setRange(min, max);
  }
}

}  // namespace acquisition
