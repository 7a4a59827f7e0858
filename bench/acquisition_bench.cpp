// The spectrum plot under the load of the program: a spectrum of 1581 points plotted one
// PlotXY call at a time, then the widget painted once. For contrast, the same points appended
// to a bare line series one by one, which updates the chart geometry after every point.
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <QValueAxis>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "acquisition/detector_model.h"
#include "acquisition/ntgraphctrl1.h"
#include "acquisition/savitzky_golay.h"
#include "acquisition/plot_sequence.h"

namespace {

constexpr int kSpectrumPoints = 1581;

struct Spectrum {
  std::vector<double> x, y;
  double xmin, xmax, ymin, ymax;
};

const Spectrum& spectrum() {
  static const Spectrum s = [] {
    Spectrum s;
    for (int i = 0; i < kSpectrumPoints; ++i) {
      const double x = 400.0 + i * 1.9;
      const double d = (x - 1450.0) / 8.0;
      s.x.push_back(x);
      s.y.push_back(800.0 + 0.05 * x + 600.0 / (1.0 + d * d) + 20.0 * std::sin(i * 0.37));
    }
    s.xmin = s.x.front();
    s.xmax = s.x.back();
    s.ymin = s.ymax = s.y[0];
    for (double y : s.y) {
      s.ymin = std::min(s.ymin, y);
      s.ymax = std::max(s.ymax, y);
    }
    return s;
  }();
  return s;
}

void plotSequence(CNtgraphctrl1& g, const Spectrum& s) {
  acquisition::plotSpectrum(g, "Cell 1", s.x.data(), s.y.data(), kSpectrumPoints);
}

// The program's case: the sequence, then one paint of the whole widget.
void BM_PlotSequenceAndPaint(benchmark::State& state) {
  CNtgraphctrl1 g;
  g.resize(1100, 520);
  g.show();
  const Spectrum& s = spectrum();
  for (auto _ : state) {
    plotSequence(g, s);
    QImage image = g.grab().toImage();
    benchmark::DoNotOptimize(image.bits());
  }
  state.counters["points"] = g.drawnPointCount();
}
BENCHMARK(BM_PlotSequenceAndPaint)->Unit(benchmark::kMillisecond)->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The sequence and the hand-over to the chart, without painting.
void BM_PlotSequenceOnly(benchmark::State& state) {
  CNtgraphctrl1 g;
  g.resize(1100, 520);
  const Spectrum& s = spectrum();
  for (auto _ : state) {
    plotSequence(g, s);
    g.flush();
  }
}
BENCHMARK(BM_PlotSequenceOnly)->Unit(benchmark::kMillisecond)->Repetitions(9)
    ->ReportAggregatesOnly(true);

// What a point-by-point append to the chart would cost, then the same single paint.
void BM_NaiveAppendPerPointAndPaint(benchmark::State& state) {
  QChart* chart = new QChart();
  auto* series = new QLineSeries();
  chart->addSeries(series);
  auto* ax = new QValueAxis();
  auto* ay = new QValueAxis();
  chart->addAxis(ax, Qt::AlignBottom);
  chart->addAxis(ay, Qt::AlignLeft);
  series->attachAxis(ax);
  series->attachAxis(ay);
  QChartView view(chart);
  view.resize(1100, 520);
  view.show();
  const Spectrum& s = spectrum();
  ax->setRange(s.xmin, s.xmax);
  ay->setRange(s.ymin, s.ymax);
  for (auto _ : state) {
    series->clear();
    for (int i = 0; i < kSpectrumPoints; ++i) series->append(s.x[i], s.y[i]);
    QImage image = view.grab().toImage();
    benchmark::DoNotOptimize(image.bits());
  }
}
BENCHMARK(BM_NaiveAppendPerPointAndPaint)->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

// One spectrum of the acquisition run through the detector model, and one Filtration.
void BM_DetectorModel(benchmark::State& state) {
  std::vector<double> x, y;
  for (int i = 0; i < 1581; ++i) {
    x.push_back(103.28 + 2.2437 * i - 0.0004137 * i * i);
    y.push_back(2000 + 800 * std::sin(i / 37.0));
  }
  std::uint64_t n = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(acquisition::detectorModel(x, y, acquisition::DetectorParameters{}, {1, 2, 3, n++}));
}
BENCHMARK(BM_DetectorModel)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SavitzkyGolay(benchmark::State& state) {
  std::vector<double> y;
  for (int i = 0; i < 1581; ++i) y.push_back(2000 + 800 * std::sin(i / 37.0));
  for (auto _ : state) benchmark::DoNotOptimize(acquisition::savitzkyGolay(y, 5));
}
BENCHMARK(BM_SavitzkyGolay)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
