// Detection pipeline on a field image and the field cut from a plate image.
// Run from the project root (reads data/bk1.bmp and data/cell.bmp).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "imaging/bitmap_parser.h"
#include "imaging/bitmap_plus.h"

namespace {

_bitmap_plus fieldWithCells() {
  _bitmap_plus field(1418, 599, "data\\bk1.bmp");
  std::srand(1);
  for (int i = 0; i < 60; ++i)
    field.Draw_Cell(static_cast<unsigned>(std::rand() % 1418), static_cast<unsigned>(std::rand() % 599), 34, 20);
  return field;
}

void BM_LocatePipeline(benchmark::State& state) {
  const _bitmap_plus field = fieldWithCells();
  for (auto _ : state) {
    _bitmap bmp = field;
    bmp.To_gary();
    bmp.To_boundry();
    bmp.To_binary(40);
    bmp.Sub_image(1, 1, static_cast<unsigned>(bmp.width - 2), static_cast<unsigned>(bmp.height - 2));
    _bitmap_parser parser(bmp);
    benchmark::DoNotOptimize(parser.Scan(15, 50, 30, 70, 100, 1000));
  }
}
BENCHMARK(BM_LocatePipeline)->Unit(benchmark::kMillisecond);

void BM_FieldCut(benchmark::State& state) {
  const _bitmap_plus plate(6000, 1500, "data\\bk1.bmp");
  for (auto _ : state) {
    _bitmap_plus img = plate;
    img.Sub_Image(2 * 1418, 0, 1418, 599);
    benchmark::DoNotOptimize(img.bmp_buffer.data());
  }
}
BENCHMARK(BM_FieldCut)->Unit(benchmark::kMillisecond);

void BM_FieldCutWithoutPlateCopy(benchmark::State& state) {
  const _bitmap_plus plate(6000, 1500, "data\\bk1.bmp");
  for (auto _ : state) {
    _bitmap_plus img = _bitmap_plus::copyWindow(plate, 2 * 1418, 0, 1418, 599);
    benchmark::DoNotOptimize(img.bmp_buffer.data());
  }
}
BENCHMARK(BM_FieldCutWithoutPlateCopy)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
