#pragma once
// Benchmarks measured against a reference in the same run: a console reporter that remembers the
// real time of every run and, at the end, prints each measured benchmark beside its reference
// with their ratio (below 1 is faster than the reference). A pair is matched on everything but
// the function name, so BM_Identify/10000 is set beside BM_ClientReadsRaman/10000. A benchmark
// run with repetitions is represented by the median of its repetitions' times, so that one run
// disturbed by another program on a shared machine does not decide the ratio.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

struct ReferencePair {
  std::string measured;   // function name of the benchmark under test
  std::string reference;  // function name of what it is compared with
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  explicit RatioReporter(std::vector<ReferencePair> pairs)
      : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular), pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      BenchmarkNameParts parts{run.run_name.function_name, rest(run.run_name)};
      seconds_[parts].push_back(run.real_accumulated_time / static_cast<double>(run.iterations));
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    bool header = false;
    for (const ReferencePair& pair : pairs_) {
      for (const auto& [parts, times] : seconds_) {
        if (parts.first != pair.measured) continue;
        const auto reference = seconds_.find({pair.reference, parts.second});
        if (reference == seconds_.end()) continue;
        if (!header) std::printf("\n%-48s %12s %12s %8s %5s\n", "measured / reference", "ms", "ref ms", "ratio", "runs");
        header = true;
        const double seconds = median(times), referenceSeconds = median(reference->second);
        const std::string name = pair.measured + parts.second + " / " + pair.reference;
        std::printf("%-48s %12.2f %12.2f %8.2f %5zu\n", name.c_str(), seconds * 1e3, referenceSeconds * 1e3,
                    seconds / referenceSeconds, times.size());
      }
    }
    std::fflush(stdout);
  }

 private:
  using BenchmarkNameParts = std::pair<std::string, std::string>;

  // The name without its function part: arguments, minimum time and so on.
  static std::string rest(const benchmark::BenchmarkName& name) {
    std::string r;
    for (const std::string* part : {&name.args, &name.min_time, &name.iterations, &name.repetitions,
                                    &name.time_type, &name.threads})
      if (!part->empty()) r += "/" + *part;
    return r;
  }

  static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }

  std::vector<ReferencePair> pairs_;
  // Seconds per iteration of every run of a benchmark, one entry per repetition.
  std::map<BenchmarkNameParts, std::vector<double>> seconds_;
};

// The body of a benchmark program's main: every benchmark that the command line selects, then
// the ratios of `pairs`.
inline int runWithRatios(int argc, char** argv, std::vector<ReferencePair> pairs) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
