// Plate generation and signal queries. Run from a folder holding data/ (writes all.bmp there).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "specimen/plate.h"

namespace {

void BM_GeneratePlate(benchmark::State& state) {
  for (auto _ : state) {
    // Reseeding inside the loop starts each iteration from the same rand() sequence, so passes are
    // comparable; the call is part of the measured time.
    std::srand(7);
    _plate plate(6000, 1500, static_cast<unsigned>(state.range(0)));
    benchmark::DoNotOptimize(plate.cells.size());
  }
}
BENCHMARK(BM_GeneratePlate)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_CutField(benchmark::State& state) {
  std::srand(7);
  // Built once before the loop, so only cutting the field is timed.
  const _plate plate(6000, 1500, 300);
  for (auto _ : state) {
    _sub_plate field(plate, 1418, 0, 1418, 599);
    benchmark::DoNotOptimize(field.cells.size());
  }
}
BENCHMARK(BM_CutField)->Unit(benchmark::kMillisecond);

void BM_GetRM(benchmark::State& state) {
  std::srand(7);
  const _plate plate(6000, 1500, 300);
  const _sub_plate field(plate, 0, 0, 1418, 599);
  float x = -100;
  for (auto _ : state) {
    _rm_signal s = field.Get_RM(x, 0.0f);
    benchmark::DoNotOptimize(s.dots.data());
    // Moves the query 0.37 along x each time, so consecutive calls ask for different positions.
    // The first value above 100, about 100.17, is still queried before x returns to -100.
    x = x > 100 ? -100 : x + 0.37f;
  }
}
BENCHMARK(BM_GetRM);

void BM_ReadSignalFile(benchmark::State& state) {
  for (auto _ : state) {
    _rm_signal s("data\\rm_signal\\1.txt");
    benchmark::DoNotOptimize(s.dots.data());
  }
}
BENCHMARK(BM_ReadSignalFile)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
