#pragma once
// Round tick values for a value axis: ticks at whole multiples of a step of 1, 2 or 5 times a
// power of ten, so that an axis over 400..3404 cm⁻¹ reads 500, 1000, 1500, ... whatever bounds
// the data gave it. The axis range itself is left as it is.

class QValueAxis;

namespace acquisition {

// The step of 1, 2 or 5 times a power of ten nearest to span / targetTicks (nearest on a
// logarithmic scale), so that `span` holds about `targetTicks` steps. 0 when span is not a
// positive finite number or targetTicks is below 1.
double roundTickStep(double span, int targetTicks);

// The ticks the plot aims at along one axis.
inline constexpr int kTargetTicks = 6;

// Makes `axis` draw its ticks at whole multiples of a step (set by setRoundRange).
void useRoundTicks(QValueAxis* axis);
// Sets the range of `axis` to [min, max] with its tick step roundTickStep(max - min). The axis
// lays its ticks out on each change, so the step and the range change in the order that never
// lays out more ticks than the old or the new range has.
void setRoundRange(QValueAxis* axis, double min, double max);

}  // namespace acquisition
