#pragma once
// The bounds of one plot axis.

namespace acquisition {

struct AxisRange {
  double min = 0.0;
  double max = 1.0;
  double span() const { return max - min; }
  friend bool operator==(const AxisRange&, const AxisRange&) = default;
};

}  // namespace acquisition
