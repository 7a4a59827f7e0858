// The "SVM" identification on the SQLite default (StepAPI=1): training on 1,000 and 10,000 stored
// spectra, reading the library's fingerprint, and one identification with the model in memory
// (fingerprint read included) and without it (the classification alone).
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
#include "identification/library_fingerprint.h"
#include "identification/library_model.h"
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

std::vector<double> testSpectrum() {
  std::vector<double> test(identification::kComparedPoints);
  readSpectrumText(readFile(kProject / "data/rm_signal/14.txt"), nullptr, test.data());
  for (double& v : test) v = 1.5 * v + 1000;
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

void BM_Train(benchmark::State& state) {
  platform::Connection db;
  if (!openLibrary(state, db)) return;
  for (auto _ : state) {
    identification::LibraryModel model(identification::makeSvmClassifier);
    const celvane::Status result = model.train(db);
    if (!result.ok()) return state.SkipWithError(result.message().c_str());
    benchmark::DoNotOptimize(model.rowCount());
  }
}
BENCHMARK(BM_Train)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_ReadFingerprint(benchmark::State& state) {
  platform::Connection db;
  if (!openLibrary(state, db)) return;
  for (auto _ : state) {
    identification::LibraryFingerprint fingerprint;
    if (!identification::readFingerprint(db, &fingerprint).ok()) return state.SkipWithError("query failed");
    benchmark::DoNotOptimize(fingerprint);
  }
}
BENCHMARK(BM_ReadFingerprint)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// One identification as the window runs it, the model already in memory: the fingerprint read,
// the classification, the nearest spectrum's text read back.
void BM_IdentifyCached(benchmark::State& state) {
  platform::Connection db;
  if (!openLibrary(state, db)) return;
  identification::SvmMethod identifier;
  const std::vector<double> intensities = testSpectrum();
  identification::TestSpectrum test;
  test.intensities = intensities;
  if (!identifier.identify(db, test, nullptr).ok()) return state.SkipWithError("training failed");
  for (auto _ : state) {
    const auto result = identifier.identify(db, test, nullptr);
    if (identifier.lastSource() != identification::ModelSource::kMemory) return state.SkipWithError("model not reused");
    benchmark::DoNotOptimize(result->rows.data());
  }
}
BENCHMARK(BM_IdentifyCached)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The classification alone: preprocessing, projection, probabilities and the nearest row per
// class.
void BM_Classify(benchmark::State& state) {
  platform::Connection db;
  if (!openLibrary(state, db)) return;
  identification::LibraryModel model(identification::makeSvmClassifier);
  if (!model.train(db).ok()) return state.SkipWithError("training failed");
  const std::vector<double> test = testSpectrum();
  for (auto _ : state) benchmark::DoNotOptimize(model.classify(test.data()));
}
BENCHMARK(BM_Classify)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
