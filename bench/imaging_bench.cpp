// The locate pipeline on one 1418 x 599 field with 60 stamped cells: the plain steps, the
// program's one-pass edge mask, and OpenCV doing the same steps on one thread as the reference
// (when the benchmark was built with it). Each variant starts from its own copy of the colour
// picture, as the program starts from a freshly loaded one, and ends with the marked picture and
// the stage positions. Also the field cut from a plate picture.
// Run from the project root (reads data/bk1.bmp and data/cell.bmp).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#ifdef CELVANE_BENCH_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include "bench/reference_ratio.h"
#include "imaging/bitmap_parser.h"
#include "imaging/bitmap_plus.h"

namespace {

constexpr int kWidth = 1418, kHeight = 599;

const _bitmap_plus& fieldWithCells() {
  static const _bitmap_plus field = [] {
    _bitmap_plus f(kWidth, kHeight, "data\\bk1.bmp");
    std::srand(1);
    for (int i = 0; i < 60; ++i)
      f.Draw_Cell(static_cast<unsigned>(std::rand() % kWidth), static_cast<unsigned>(std::rand() % kHeight), 34, 20);
    return f;
  }();
  return field;
}

void finishLocate(_bitmap& bmp, benchmark::State& state) {
  _bitmap_parser parser(bmp);
  parser.Scan(15, 50, 30, 70, 100, 1000);
  parser.Mark();
  state.counters["cells"] = parser.Scan_points();
  benchmark::DoNotOptimize(parser.points.data());
  benchmark::DoNotOptimize(bmp.bmp_buffer.data());
}

void BM_LocatePlainSteps(benchmark::State& state) {
  for (auto _ : state) {
    _bitmap bmp = fieldWithCells();
    bmp.To_gary();
    bmp.To_boundry();
    bmp.To_binary(40);
    bmp.Sub_image(1, 1, static_cast<unsigned>(bmp.width - 2), static_cast<unsigned>(bmp.height - 2));
    finishLocate(bmp, state);
  }
}
BENCHMARK(BM_LocatePlainSteps)->Unit(benchmark::kMillisecond);

void BM_Locate(benchmark::State& state) {
  for (auto _ : state) {
    _bitmap bmp = fieldWithCells();
    bmp.toEdgeMask(40);
    finishLocate(bmp, state);
  }
}
BENCHMARK(BM_Locate)->Unit(benchmark::kMillisecond);

#ifdef CELVANE_BENCH_WITH_OPENCV
// cvtColor, two Sobel filters, the larger magnitude saturated to 8 bits, threshold, the inside
// taken as a region (no copy), 8-connected components with their statistics, the same size
// limits, boxes filled and positions computed.
void BM_LocateOpenCV(benchmark::State& state) {
  cv::setNumThreads(1);
  const _bitmap& field = fieldWithCells();
  const cv::Mat source(field.height, field.width, CV_8UC3, const_cast<std::uint8_t*>(field.bmp_buffer.data()),
                       field.stride());
  cv::Mat gray, gx, gy, ax, ay, edges, binary, labels, stats, centroids;
  for (auto _ : state) {
    cv::Mat colour = source.clone();
    cv::cvtColor(colour, gray, cv::COLOR_BGR2GRAY);
    cv::Sobel(gray, gx, CV_16S, 1, 0);
    cv::Sobel(gray, gy, CV_16S, 0, 1);
    cv::convertScaleAbs(gx, ax);
    cv::convertScaleAbs(gy, ay);
    cv::max(ax, ay, edges);
    cv::threshold(edges, binary, 40, 255, cv::THRESH_BINARY);
    cv::Mat inside = binary(cv::Rect(1, 1, binary.cols - 2, binary.rows - 2));
    const int n = cv::connectedComponentsWithStats(inside, labels, stats, centroids, 8, CV_32S);
    std::vector<std::pair<double, double>> points;
    for (int i = 1; i < n; ++i) {
      const int left = stats.at<int>(i, cv::CC_STAT_LEFT), top = stats.at<int>(i, cv::CC_STAT_TOP);
      const int w = stats.at<int>(i, cv::CC_STAT_WIDTH) - 1, h = stats.at<int>(i, cv::CC_STAT_HEIGHT) - 1;
      const int count = stats.at<int>(i, cv::CC_STAT_AREA);
      if (h < 15 || h > 50 || w < 30 || w > 70 || count < 100 || count > 1000) continue;
      if (top <= 2 || top + h > inside.rows - 2 || left <= 2 || left + w > inside.cols - 2) continue;
      inside(cv::Rect(left, top, w, h)).setTo(255);
      points.emplace_back((w / 2 + left - inside.cols / 2) / 6.5, (h / 2 + top - inside.rows / 2) / 3.6);
    }
    state.counters["cells"] = static_cast<double>(points.size());
    benchmark::DoNotOptimize(points.data());
    benchmark::DoNotOptimize(inside.data);
  }
}
BENCHMARK(BM_LocateOpenCV)->Unit(benchmark::kMillisecond);
#endif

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

int main(int argc, char** argv) {
  return bench::runWithRatios(argc, argv, {{"BM_Locate", "BM_LocateOpenCV"},
                                           {"BM_LocatePlainSteps", "BM_LocateOpenCV"},
                                           {"BM_Locate", "BM_LocatePlainSteps"}});
}
