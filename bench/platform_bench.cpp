// Reading the Raman column of every row through the ODBC layer, as identification and listings
// do: time per pass, and how far the resident memory rises while reading. A streaming data source
// keeps the rise flat whatever the number of rows.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "platform/odbc/odbc.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::Backend;
using testsupport::DataRow;
using testsupport::TestDatabase;

double residentMegabytes() {
  long pages = 0;
  long resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1048576.0;
}

// The process's peak resident memory so far (benchmarks run in the order registered).
double peakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// One database of `rows` acquisition-sized spectra (1581 lines) per back end and size, kept for
// the whole run.
std::map<std::pair<Backend, int>, std::unique_ptr<TestDatabase>>& databases() {
  static std::map<std::pair<Backend, int>, std::unique_ptr<TestDatabase>> made;
  return made;
}

TestDatabase* database(Backend backend, int rows, std::string* problem) {
  auto& slot = databases()[{backend, rows}];
  if (slot) return slot.get();
  std::string unavailable;
  slot = TestDatabase::create(backend, {}, &unavailable, problem);
  if (!slot) {
    if (problem->empty()) *problem = unavailable;
    return nullptr;
  }
  platform::Connection& c = slot->connection();
  const bool sqlite = backend == Backend::kSqlite;
  // One transaction for the load: a commit per row would make the set-up the slow part.
  c.execute(sqlite ? "begin" : "start transaction");
  for (int i = 0; i < rows; ++i) {
    DataRow row;
    row.id = "W1-" + std::to_string(i);
    row.raman = testsupport::spectrumText(1581, i);
    platform::Status s = slot->insertRow(row);
    if (!s.ok()) {
      *problem = s.toString();
      slot.reset();
      return nullptr;
    }
  }
  c.execute("commit");
  return slot.get();
}

void readRamanColumn(benchmark::State& state, Backend backend) {
  const int rows = static_cast<int>(state.range(0));
  std::string problem;
  TestDatabase* db = database(backend, rows, &problem);
  if (!db) {
    state.SkipWithError(problem.c_str());
    return;
  }
  platform::Connection c;
  platform::Status s = c.open(db->connectString());
  if (!s.ok()) {
    state.SkipWithError(s.toString().c_str());
    return;
  }
  double rise = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    const double before = residentMegabytes();
    platform::Result r;
    s = c.query("select Raman from data", {}, &r);
    int n = 0;
    while (r.next()) {
      bytes += r.text(0).size();
      if (++n % 250 == 0) rise = std::max(rise, residentMegabytes() - before);
    }
    rise = std::max(rise, residentMegabytes() - before);
    if (!s.ok() || !r.status().ok() || n != rows) {
      state.SkipWithError("reading failed");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
  state.counters["rss_rise_MB"] = rise;
  state.counters["rss_MB"] = residentMegabytes();
  state.counters["peak_rss_MB"] = peakResidentMegabytes();
}

void BM_ReadRamanSqlite(benchmark::State& state) { readRamanColumn(state, Backend::kSqlite); }
void BM_ReadRamanMariaDb(benchmark::State& state) { readRamanColumn(state, Backend::kMariaDb); }

// The same read by the sqlite3 shell, for comparison (process start included).
void BM_ReadRamanSqlite3Shell(benchmark::State& state) {
  std::string problem;
  TestDatabase* db = database(Backend::kSqlite, static_cast<int>(state.range(0)), &problem);
  if (!db) {
    state.SkipWithError(problem.c_str());
    return;
  }
  const std::string command =
      "sqlite3 '" + db->folder() + "/raman.db' 'select Raman from data' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("sqlite3 failed");
      return;
    }
  }
}

BENCHMARK(BM_ReadRamanSqlite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRamanSqlite3Shell)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRamanMariaDb)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  databases().clear();  // drops the MariaDB databases and removes the SQLite files
  return 0;
}
