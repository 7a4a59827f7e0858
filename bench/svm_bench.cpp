// The methods by abscissa ("SVM", "Correlation") on the SQLite default (StepAPI=1): training the
// open-set library on 1,000 and 10,000 stored spectra, and one cached identification, from the
// cache file as a new process of the batch command makes it and with the library in memory as
// the window makes it, beside its reference, the change check alone.
//
// The libraries are built once, in <temp>/celvane-svm-bench, from the committed cell signals:
// row r is signal r mod 60 at an intensity between x0.8 and x1.2 with shot noise of its own, so
// that no two rows are equal; its Name is the signal's cell type.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_library.h"
#include "identification/correlation_method.h"
#include "identification/held_open_set_library.h"
#include "identification/library_version.h"
#include "identification/svm_method.h"
#include "platform/odbc/odbc.h"
#include "formats/spectrum_text.h"

namespace {

namespace fs = std::filesystem;

using benchlib::countRows;
using benchlib::kProject;
using benchlib::readFile;
constexpr int kFilePoints = 1581;

fs::path benchFolder() { return fs::temp_directory_path() / "celvane-svm-bench"; }
fs::path databaseFile(int rows) { return benchFolder() / ("library-" + std::to_string(rows) + ".db"); }
std::string dataSource(int rows) { return "svmbench" + std::to_string(rows); }
std::string connectString(int rows) { return "DSN=" + dataSource(rows); }

void writeOdbcIni() {
  std::vector<std::pair<std::string, fs::path>> sources;
  for (int rows : {1000, 10000}) sources.emplace_back(dataSource(rows), databaseFile(rows));
  benchlib::useSqliteDataSources(benchFolder(), sources);
}

bool ensureLibrary(int rows, std::string* error) {
  writeOdbcIni();
  platform::Connection db;
  if (platform::Status s = db.open(connectString(rows)); !s.ok()) return *error = s.message(), false;
  if (countRows(db) == rows) return true;
  db.close();
  fs::remove(databaseFile(rows));
  if (std::system(("sqlite3 '" + databaseFile(rows).string() + "' < '" + (kProject / "database/sql/data-table.sql").string() + "'").c_str()) != 0)
    return *error = "sqlite3 could not make the table", false;
  if (platform::Status s = db.open(connectString(rows)); !s.ok()) return *error = s.message(), false;

  std::vector<std::vector<double>> x(60, std::vector<double>(kFilePoints)), y = x;
  for (int k = 0; k < 60; ++k)
    readSpectrumText(readFile(kProject / "data/rm_signal" / (std::to_string(k + 1) + ".txt")), x[k].data(), y[k].data(), kFilePoints);
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> factor(0.8, 1.2);
  std::normal_distribution<double> unit(0, 1);
  db.execute("begin");
  for (int r = 0; r < rows; ++r) {
    const int k = r % 60;
    const double f = factor(random);
    std::string text;
    char line[64];
    for (int i = 0; i < kFilePoints; ++i) {
      const double v = std::max(1.0, f * y[k][i] + std::sqrt(f * y[k][i]) * unit(random));
      std::snprintf(line, sizeof line, "%.2f\t%.1f\r\n", x[k][i], v);
      text += line;
    }
    if (platform::Status s = db.execute("insert into data (ID, Name, Image, Rpath, Raman) values (?, ?, ?, ?, ?)",
                                        {"B" + std::to_string(r), "type " + std::to_string(k % 6 + 1), " ",
                                         "C:\\Spectrum\\" + std::to_string(r) + ".txt", text});
        !s.ok())
      return *error = s.message(), false;
  }
  if (platform::Status s = db.execute("commit"); !s.ok()) return *error = s.message(), false;
  return countRows(db) == rows || (*error = "row count after building is wrong", false);
}

// Signal 14 as another measurement of it: half again as strong on a background of 1000 counts,
// on its own axis.
struct Test {
  std::vector<double> x, y;
};
Test testSpectrum() {
  Test test{std::vector<double>(kFilePoints), std::vector<double>(kFilePoints)};
  readSpectrumText(readFile(kProject / "data/rm_signal/14.txt"), test.x.data(), test.y.data(), kFilePoints);
  for (double& v : test.y) v = 1.5 * v + 1000;
  return test;
}

// Builds the library of state.range(0) spectra when it is missing and opens it into `db`; on
// failure the benchmark is skipped with the reason and false returned.
bool openLibrary(benchmark::State& state, platform::Connection& db) {
  const int rows = static_cast<int>(state.range(0));
  std::string error;
  if (!ensureLibrary(rows, &error)) {
    state.SkipWithError(error.c_str());
    return false;
  }
  if (platform::Status s = db.open(connectString(rows)); !s.ok()) {
    state.SkipWithError(s.message().c_str());
    return false;
  }
  return true;
}

std::string cacheFile(platform::Connection& db) { return identification::HeldOpenSetLibrary::cachePath(db.properties()); }

// Training the open-set library from the table, its cache file written.
void BM_Train(benchmark::State& state) {
  platform::Connection db;
  if (!openLibrary(state, db)) return;
  for (auto _ : state) {
    fs::remove(cacheFile(db));
    identification::HeldOpenSetLibrary held;
    const celvane::Status result = held.ensure(db);
    if (!result.ok()) return state.SkipWithError(result.message().c_str());
    if (held.lastSource() != identification::LibraryOrigin::kTrained) return state.SkipWithError("not trained");
  }
}
BENCHMARK(BM_Train)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The reference: asking the data source whether the library changed, alone.
void BM_ChangeCheck(benchmark::State& state) {
  platform::Connection db;
  if (!openLibrary(state, db)) return;
  platform::TableMarker before;
  identification::LibraryVersion version;
  bool sealed = false;
  if (!identification::versionBefore(db, &before).ok() || !identification::sealVersion(db, before, &version, &sealed).ok() ||
      !sealed)
    return state.SkipWithError("no version");
  for (auto _ : state) {
    bool current = false, refreshed = false;
    if (!identification::stillCurrent(db, &version, &current, &refreshed).ok() || !current)
      return state.SkipWithError("the library changed");
  }
}
BENCHMARK(BM_ChangeCheck)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One identification by the method state.range(1) (0 "SVM", 1 "Correlation") as the batch command
// makes it in a process of its own: the library read from its cache file (its bounds, the file,
// the change check), the test placed and ranked, the record shown read back. With range(2) set,
// the library stays in memory between identifications, as in the window.
void BM_IdentifyCached(benchmark::State& state) {
  platform::Connection db;
  if (!openLibrary(state, db)) return;
  const Test spectrum = testSpectrum();
  identification::TestSpectrum test;
  test.x = spectrum.x;
  test.y = spectrum.y;
  const bool inMemory = state.range(2) != 0;
  auto make = [&](std::shared_ptr<identification::HeldOpenSetLibrary> held) -> std::unique_ptr<identification::IdentificationMethod> {
    if (state.range(1) == 0) return std::make_unique<identification::SvmMethod>(held);
    return std::make_unique<identification::CorrelationMethod>(held);
  };
  auto held = std::make_shared<identification::HeldOpenSetLibrary>();
  if (!held->ensure(db).ok()) return state.SkipWithError("training failed");
  const identification::LibraryOrigin expected =
      inMemory ? identification::LibraryOrigin::kMemory : identification::LibraryOrigin::kCacheFile;
  for (auto _ : state) {
    if (!inMemory) held = std::make_shared<identification::HeldOpenSetLibrary>();
    const auto result = make(held)->identify(db, test, nullptr);
    if (!result || held->lastSource() != expected) return state.SkipWithError("the cache did not answer");
    benchmark::DoNotOptimize(result->rows.data());
  }
}
BENCHMARK(BM_IdentifyCached)
    ->ArgNames({"rows", "correlation", "in_memory"})
    ->Args({10000, 0, 0})
    ->Args({10000, 1, 0})
    ->Args({10000, 0, 1})
    ->Args({10000, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
