#pragma once
// The sequence that draws one spectrum in the main graph, used by the acquisition run, the
// record display and the identification: clear, the fixed look, the curve's name, the range of
// the points' own smallest and largest x and y, then one PlotXY per point on element 0.

#include <QString>
#include <string>

#include "acquisition/ntgraphctrl1.h"

namespace acquisition {

// Draws points 0..n-1 of x[] and y[] named `name` (UTF-8). n must be at least 1.
void plotSpectrum(CNtgraphctrl1& graph, const std::string& name, const double* x, const double* y, int n);

}  // namespace acquisition
