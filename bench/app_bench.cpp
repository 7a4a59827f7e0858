// The two heaviest timer steps of the workflow on the real main window (offscreen), with a fake
// clock so that their fixed pauses (1000 ms before a spectrum, 200 ms before a detection) cost
// nothing and only the work is measured:
//   - one acquisition step: the signal, the spectrum file, the marks, the field picture file,
//     the small picture and the plot of 1581 points, one Cell page row;
//   - one positioning step: load, edge image and detection of a 1418 x 599 field, the marked
//     detection picture, the stored positions, the next field cut, saved and shown.
// Run from the project root (it reads data/); it works in a scratch folder of its own.

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>
#include <unistd.h>

#include "acquisition/acquisition_run.h"
#include "acquisition/positioning.h"
#include "app/celvane_dlg.h"
#include "app/host_hooks.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/paths.h"
#include "platform/widgets/progress.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "tests/doubles/fake_clock.h"

namespace {

std::shared_ptr<platform::FakeClock> fakeClock;

// A main window with a specimen of 120 cells and its first two fields positioned.
std::unique_ptr<CCelvaneDlg> positionedWindow() {
  resetSettings();
  auto dlg = std::make_unique<CCelvaneDlg>();
  dlg->Create();
  Cell_Number = 120;
  dlg->OnBnClickedButton2();
  C_Number = 2;
  dlg->OnBnClickedMovemotor();
  while (dlg->m_nRunState == RUN_POSITION) {
    fakeClock->advance(1000);
    dlg->OnTimer(5);
  }
  return dlg;
}

void BM_AcquisitionStep(benchmark::State& state) {
  auto dlg = positionedWindow();
  dlg->OnBnClickedSpectrum();
  for (auto _ : state) {
    if (dlg->m_nRunState != RUN_SPECTRA) {
      state.PauseTiming();
      dlg->OnBnClickedSpectrum();
      state.ResumeTiming();
    }
    fakeClock->advance(1000);
    benchmark::DoNotOptimize(acquisition::acquisitionStep(*dlg, *dlg));
  }
  state.counters["positions"] = dlg->m_dFieldCells[0] + dlg->m_dFieldCells[1];
}
BENCHMARK(BM_AcquisitionStep)->Unit(benchmark::kMillisecond);

void BM_PositioningStep(benchmark::State& state) {
  auto dlg = positionedWindow();
  const std::string field0 = "C://Picture//bench-field0.bmp";
  dlg->m_SubPlate[0].Get_Img(field0);
  for (auto _ : state) {
    state.PauseTiming();
    dlg->m_strImagePath = field0;
    dlg->m_strPosList.clear();
    dlg->m_nPosField = 0;
    dlg->m_nRunState = RUN_POSITION;
    fakeClock->advance(1000);
    state.ResumeTiming();
    benchmark::DoNotOptimize(acquisition::positioningStep(*dlg, *dlg));
  }
  state.counters["cells"] = dlg->m_dFieldCells[0];
}
BENCHMARK(BM_PositioningStep)->Unit(benchmark::kMillisecond);

// What the progress and the keep-alive passes add to a long loop: 100,000 items counted on the
// shown main window's status area (a hundred status texts, a bar, a pass of the event loop with
// its painting every 50 ms), against the same loop without them. The per-item work is a Euclidean
// distance over 1404 points, the identification's own arithmetic.
void longLoop(benchmark::State& state, bool counted) {
  resetSettings();
  CCelvaneDlg dlg;
  dlg.Create();
  dlg.show();
  std::vector<double> a(1404), b(1404);
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = b[i] * 0.5 + static_cast<double>(i % 97);
  constexpr int kItems = 100000;
  for (auto _ : state) {
    double sum = 0;
    std::optional<platform::LongWork> work;
    if (counted) work.emplace(&dlg.m_Progress, "spectrum", kItems);
    for (int n = 1; n <= kItems; ++n) {
      b[static_cast<std::size_t>(n) % b.size()] += 1.0;
      double d = 0;
      for (std::size_t i = 0; i < a.size(); ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
      sum += d;
      if (work) work->advance(n);
    }
    benchmark::DoNotOptimize(sum);
  }
}
void BM_LongLoopPlain(benchmark::State& state) { longLoop(state, false); }
void BM_LongLoopWithProgress(benchmark::State& state) { longLoop(state, true); }
BENCHMARK(BM_LongLoopPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_LongLoopWithProgress)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  if (!std::filesystem::exists("data/base.txt")) {
    std::cerr << "run from the project root: data/base.txt is not here\n";
    return 1;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  const std::filesystem::path project = std::filesystem::current_path();
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("celvane-app-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(scratch / "drive_c");
  std::filesystem::create_directory_symlink(project / "data", scratch / "data");
  std::filesystem::current_path(scratch);
  platform::setDataRoot((scratch / "drive_c").string());
  InstallHostHooks();
  fakeClock = std::make_shared<platform::FakeClock>();
  platform::setClock(fakeClock);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  platform::setClock(nullptr);
  std::filesystem::current_path(project);
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  return 0;
}
