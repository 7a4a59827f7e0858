/*
 * Draws a spectrum in two passes over its points, the first to find the axis bounds and the second
 * to plot, after clearing the graph and setting its look.
 */
#include "acquisition/plot_sequence.h"

namespace acquisition {

void plotSpectrum(CNtgraphctrl1& graph, const std::string& name, const double* x, const double* y, int n) {
  graph.ClearGraph();
  graph.SetCaption("Raman Spectrum");
  graph.SetElementLineColor(rgbColor(255, 255, 0));
  graph.SetPlotAreaColor(rgbColor(125, 158, 192));
  graph.SetElementIdentify(true);
  graph.SetElementPointColor(rgbColor(0, 0, 255));
  graph.SetElementPointSymbol(0);
  graph.SetElementName(QString::fromStdString(name));
  graph.SetElementWidth(1);
  graph.SetElementSolidPoint(false);
  // Reading x[0] needs at least one point; with none the graph stays cleared, with its look and
  // name set.
  if (n <= 0) return;
  // Smallest and largest from point 0 on, replaced only by a strictly smaller or larger value.
  double xMin = x[0], xMax = x[0], yMin = y[0], yMax = y[0];
  for (int i = 1; i < n; ++i) {
    if (x[i] < xMin) xMin = x[i];
    if (x[i] > xMax) xMax = x[i];
    if (y[i] < yMin) yMin = y[i];
    if (y[i] > yMax) yMax = y[i];
  }
  graph.SetRange(xMin, xMax, yMin, yMax);
  for (int i = 0; i < n; ++i) graph.PlotXY(x[i], y[i], 0);
}

}  // namespace acquisition
