// Identification against 10,000, 100,000 and 1,000,000 stored 1581-line spectra on the SQLite
// default (StepAPI=1), as the window reads them and with a single reader, beside the time the
// sqlite3 command-line client takes to read the same Raman column, with their ratio, and the
// spectrum-text reading on its own. Memory is told twice: the peak resident size, which counts
// the pages of the database file SQLite maps (once per connection), and the peak of the
// program's own (anonymous) memory, sampled every 4096 rows.
//
// The databases are built once, outside the timed loops, in <temp>/celvane-identification-bench,
// from the committed cell signals (data/rm_signal), and reused by later runs. The million-spectra
// database takes about 25 GB: it is built and measured only with CELVANE_BENCH_MILLION=1, and
// skipped with a message when the disk has no room for it. Run one size per process to read its
// peak RSS: identification_bench --benchmark_filter='/10000/', '/100000/' and '/1000000/'.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_library.h"
#include "bench/reference_ratio.h"
#include "identification/nearest_spectrum.h"
#include "identification/stored_spectra.h"
#include "platform/odbc/odbc.h"
#include "formats/spectrum_text.h"

namespace {

namespace fs = std::filesystem;

using benchlib::countRows;
using benchlib::kProject;
using benchlib::readFile;

constexpr int kMillion = 1000000;
// Bytes a stored spectrum takes in the database file, with some room to spare.
constexpr std::uintmax_t kBytesPerRow = 28 * 1024;

fs::path benchFolder() { return fs::temp_directory_path() / "celvane-identification-bench"; }
fs::path databaseFile(int rows) { return benchFolder() / ("spectra-" + std::to_string(rows) + ".db"); }
std::string dataSource(int rows) { return "bench" + std::to_string(rows); }

void writeOdbcIni() {
  std::vector<std::pair<std::string, fs::path>> sources;
  for (int rows : {10000, 100000, kMillion}) sources.emplace_back(dataSource(rows), databaseFile(rows));
  benchlib::useSqliteDataSources(benchFolder(), sources);
}

std::string connectString(int rows) { return "ODBC;server=127.0.0.1;DSN=" + dataSource(rows) + ";UID=root;PWD="; }

// Makes sure the database of `rows` stored spectra exists; returns false (with the reason in
// `error`) when it cannot be built.
// Reads the database file once, so that the first timed pass does not pay for bringing it into
// the page cache while later passes and the reference find it there.
void warmUp(int rows) {
  static std::map<int, bool> warmed;
  if (warmed[rows]) return;
  std::ifstream in(databaseFile(rows), std::ios::binary);
  std::vector<char> chunk(1 << 20);
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
  }
  warmed[rows] = true;
}

bool ensureDatabase(int rows, std::string* error) {
  writeOdbcIni();
  if (rows == kMillion && !std::getenv("CELVANE_BENCH_MILLION"))
    return *error = "set CELVANE_BENCH_MILLION=1 to build (about 25 GB, once) and measure a million spectra", false;
  platform::Connection db;
  if (platform::Status s = db.open(connectString(rows)); !s.ok()) return *error = s.message(), false;
  if (countRows(db) == rows) return warmUp(rows), true;
  db.close();
  std::error_code ec;
  const std::uintmax_t needed = static_cast<std::uintmax_t>(rows) * kBytesPerRow;
  const fs::space_info disk = fs::space(benchFolder(), ec);
  if (!ec && disk.available + (fs::exists(databaseFile(rows)) ? fs::file_size(databaseFile(rows)) : 0) < needed)
    return *error = "no room for " + std::to_string(rows) + " spectra in " + benchFolder().string() + ": " +
                    std::to_string(needed >> 30) + " GB needed, " + std::to_string(disk.available >> 30) + " GB free",
           false;
  fs::remove(databaseFile(rows));
  if (platform::Status s = db.open(connectString(rows)); !s.ok()) return *error = s.message(), false;
  // The table script, one statement at a time, its comment lines left out.
  std::istringstream script(readFile(kProject / "database/sql/data-table.sql"));
  std::string statement, line;
  while (std::getline(script, line)) {
    if (line.rfind("--", 0) == 0) continue;
    statement += line + "\n";
    if (line.find(';') == std::string::npos) continue;
    if (platform::Status s = db.execute(statement); !s.ok()) return *error = s.message(), false;
    statement.clear();
  }

  std::vector<std::string> signals;
  for (int k = 1; k <= 60; ++k) signals.push_back(readFile(kProject / "data/rm_signal" / (std::to_string(k) + ".txt")));
  std::string insert = "insert into data values (?";
  for (int c = 1; c < 26; ++c) insert += ", ?";
  insert += ")";
  db.execute("begin");
  for (int r = 0; r < rows; ++r) {
    std::vector<platform::Value> v = {"W1-" + std::to_string(r), 1, "cell " + std::to_string(r % 60 + 1), 0.0, " ",
                                      " ", "C:\\Spectrum\\" + std::to_string(r) + ".txt", " ", 0,
                                      signals[static_cast<std::size_t>(r % 60)]};
    for (const char* t : {" ", " ", " ", " ", " ", " ", " ", " "}) v.emplace_back(t);
    v.emplace_back(0.0);
    for (const char* t : {" ", " ", " "}) v.emplace_back(t);
    v.emplace_back(0);
    v.emplace_back(" ");
    v.emplace_back(0.0);
    v.emplace_back("532");
    if (platform::Status s = db.execute(insert, v); !s.ok()) return *error = s.message(), false;
  }
  if (platform::Status s = db.execute("commit"); !s.ok()) return *error = s.message(), false;
  if (countRows(db) != rows) return *error = "row count after building is wrong", false;
  warmUp(rows);
  return true;
}

// CPU time of every thread of this process so far, in milliseconds: the identification's parser
// threads are not in the benchmark's own CPU column, which counts the calling thread only.
double processCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double peakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// What the main window's identification does per query: every row's intensities compared, the
// nearest row's record fields kept, with `readers` readers.
void identify(benchmark::State& state, int readers) {
  const int rows = static_cast<int>(state.range(0));
  std::string error;
  if (!ensureDatabase(rows, &error)) return state.SkipWithError(error.c_str());
  std::vector<double> test(1600, 0.0);
  readSpectrumText(readFile(kProject / "data/base.txt"), nullptr, test.data());
  platform::Connection db;
  if (platform::Status s = db.open(connectString(rows)); !s.ok()) return state.SkipWithError(s.message().c_str());
  std::vector<double> reference(identification::kComparedPoints);
  int compared = 0;
  double peakAnonymous = 0;
  const double cpuBefore = processCpuMs();
  for (auto _ : state) {
    identification::NearestSpectrum nearest;
    identification::StoredSpectra stored;
    identification::StoredRecord best;
    if (!stored.open(db, readers).ok()) return state.SkipWithError("query failed");
    int n = 0;
    while (stored.next(reference.data())) {
      nearest.offer(n, identification::euclideanDistance(test.data(), reference.data()));
      if (nearest.bestIndex() == n) best = stored.takeRecord();
      if (++n % 4096 == 0) peakAnonymous = std::max(peakAnonymous, benchlib::anonymousKiB() / 1024.0);
    }
    if (!stored.status().ok()) return state.SkipWithError(stored.status().message().c_str());
    compared = n;
    benchmark::DoNotOptimize(best);
  }
  state.counters["rows"] = compared;
  state.counters["all_threads_cpu_ms"] = (processCpuMs() - cpuBefore) / static_cast<double>(state.iterations());
  state.counters["peak_rss_MiB"] = peakRssMiB();
  state.counters["peak_anon_MiB"] = peakAnonymous;
}

// As the window does it on this machine.
void BM_Identify(benchmark::State& state) { identify(state, identification::StoredSpectra::readerThreads()); }
BENCHMARK(BM_Identify)->Arg(10000)->Arg(100000)->Arg(kMillion)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// With a single reader, as on a machine with fewer than six hardware threads or a data source
// other than SQLite: what the stripes gain.
void BM_IdentifyWithOneReader(benchmark::State& state) { identify(state, 1); }
BENCHMARK(BM_IdentifyWithOneReader)->Arg(10000)->Arg(100000)->Arg(kMillion)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same rows and columns through ODBC, fetched and dropped: the floor under the
// identification.
void BM_FetchOnly(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  std::string error;
  if (!ensureDatabase(rows, &error)) return state.SkipWithError(error.c_str());
  platform::Connection db;
  if (platform::Status s = db.open(connectString(rows)); !s.ok()) return state.SkipWithError(s.message().c_str());
  for (auto _ : state) {
    platform::Result r;
    if (!db.query(identification::kStoredSpectraQuery, {}, &r).ok()) return state.SkipWithError("query failed");
    std::size_t bytes = 0;
    while (r.next()) bytes += r.text(0).size() + r.text(1).size() + r.text(2).size() + r.text(3).size() + r.text(4).size();
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_FetchOnly)->Arg(10000)->Arg(100000)->Arg(kMillion)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The data source's own client reading the same column, output thrown away.
void BM_ClientReadsRaman(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  std::string error;
  if (!ensureDatabase(rows, &error)) return state.SkipWithError(error.c_str());
  const std::string command = "sqlite3 '" + databaseFile(rows).string() + "' 'select Raman from data' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) return state.SkipWithError("sqlite3 failed");
}
BENCHMARK(BM_ClientReadsRaman)->Arg(10000)->Arg(100000)->Arg(kMillion)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// One stored spectrum's text to its 1404 intensities.
void BM_ReadSpectrumText(benchmark::State& state) {
  const std::string text = readFile(kProject / "data/rm_signal/1.txt");
  std::vector<double> y(identification::kComparedPoints);
  for (auto _ : state) {
    readSpectrumText(text, nullptr, y.data());
    benchmark::DoNotOptimize(y.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadSpectrumText);

}  // namespace

int main(int argc, char** argv) {
  return bench::runWithRatios(argc, argv, {{"BM_Identify", "BM_ClientReadsRaman"},
                                           {"BM_IdentifyWithOneReader", "BM_ClientReadsRaman"},
                                           {"BM_FetchOnly", "BM_ClientReadsRaman"}});
}
