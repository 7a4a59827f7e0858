// Writing and reading one acquired spectrum (1581 points on an uneven CCD axis) as JCAMP-DX, and
// reading the same points as a compressed (ASDF DIF) table.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "formats/jcamp_dx.h"

namespace {

jcamp::Spectrum acquired() {
  jcamp::Spectrum s;
  s.title = "C://Spectrum//13-5-7.txt";
  for (int i = 0; i < 1581; ++i) {
    s.x.push_back(103.28 + 2.2437 * i - 0.0004137 * i * i);
    s.y.push_back(std::round((2000 + 800 * std::sin(i / 37.0) + 0.3 * i) * 100) / 100);
  }
  return s;
}

// The same ordinates as whole numbers in DIF form, ten to a line, on an even axis.
std::string difTable(const jcamp::Spectrum& s) {
  std::string text = "##TITLE=dif\n##FIRSTX=0\n##LASTX=1580\n##NPOINTS=1581\n##XYDATA=(X++(Y..Y))\n";
  auto sqz = [](long v) {
    std::string d = std::to_string(std::labs(v));
    d[0] = v < 0 ? static_cast<char>('a' + d[0] - '1') : (d[0] == '0' ? '@' : static_cast<char>('A' + d[0] - '1'));
    return d;
  };
  auto dif = [](long v) {
    std::string d = std::to_string(std::labs(v));
    d[0] = v < 0 ? static_cast<char>('j' + d[0] - '1') : (d[0] == '0' ? '%' : static_cast<char>('J' + d[0] - '1'));
    return d;
  };
  std::size_t i = 0;
  while (i < s.y.size()) {
    text += std::to_string(i) + " " + sqz(std::lround(s.y[i]));
    const std::size_t end = std::min(s.y.size(), i + 10);
    for (std::size_t k = i + 1; k < end; ++k) text += dif(std::lround(s.y[k]) - std::lround(s.y[k - 1]));
    text += "\n";
    i = end == s.y.size() ? end : end - 1;  // the next line repeats the last value as its check
  }
  return text + "##END=\n";
}

void BM_WriteAcquired(benchmark::State& state) {
  const jcamp::Spectrum s = acquired();
  for (auto _ : state) benchmark::DoNotOptimize(jcamp::write(s));
}
BENCHMARK(BM_WriteAcquired)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ReadAcquired(benchmark::State& state) {
  const std::string text = jcamp::write(acquired());
  for (auto _ : state) benchmark::DoNotOptimize(jcamp::read(text));
}
BENCHMARK(BM_ReadAcquired)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_ReadCompressed(benchmark::State& state) {
  const std::string text = difTable(acquired());
  if (!jcamp::read(text).ok) state.SkipWithError("the DIF table does not read");
  for (auto _ : state) benchmark::DoNotOptimize(jcamp::read(text));
}
BENCHMARK(BM_ReadCompressed)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
