// The spectrum library at 10,000, 100,000 and 1,000,000 stored spectra, on the SQLite default and
// on a MariaDB server, each measure beside its reference in the same run:
// - BM_Identify: a "Euclidean Distance" identification that reads the table (no cache of parsed
//   spectra yet; it makes one on the way, as the window does), against BM_Client: the data
//   source's own client reading the same Raman column (sqlite3; mariadb --quick --raw, which
//   streams), its output thrown away;
// - BM_IdentifyAgain: the same identification with the library unchanged, from the cache;
// - BM_ChangeCheck: what a cached "SVM" answer costs beside its classification: asking the data
//   source whether the library changed (library_version.h), the reference of
// - BM_SvmCached: a cached "SVM" answer in a process of its own, from the library's cache file;
// - BM_ServerDigest (MariaDB): the server's digest of the rows, the fallback after a restart,
//   against BM_ChecksumTable, the server's own CHECKSUM TABLE.
// Counters: rows, us_per_spectrum, the processor time of every thread (all_threads_cpu_ms), the
// program's own memory at its peak (peak_anon_MiB, sampled every 5 ms: the mapped database and
// cache files are the page cache's, not the program's) and, for a client, its peak resident size.
//
// Libraries: in <temp>/celvane-scale-bench (SQLite files, made with the sqlite3 client from the
// committed cell signals: row r holds signal r mod 60) and in the database celvane_scale of the
// MariaDB server on 127.0.0.1:$CELVANE_BENCH_MARIADB_PORT (root, $CELVANE_TEST_MARIADB_PASSWORD or
// "celvane"; no port: MariaDB is skipped). A million needs CELVANE_BENCH_MILLION=1 (about 25 GB
// per data source); a size the disk has no room for is skipped with a message. Run one size per
// process for its peak memory: --benchmark_filter='/10000$' and so on.
//
// `library_scale_bench --clients ROWS` runs the shared-server check instead: eight clients
// identify at once against the MariaDB library of ROWS spectra while a ninth records into it.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_library.h"
#include "bench/reference_ratio.h"
#include "formats/spectrum_text.h"
#include "identification/euclidean_method.h"
#include "identification/held_open_set_library.h"
#include "identification/svm_method.h"
#include "identification/library_version.h"
#include "identification/library_cache_files.h"
#include "platform/odbc/odbc.h"
#include "platform/odbc/table_version.h"

namespace {

namespace fs = std::filesystem;
using benchlib::kProject;
using benchlib::readFile;

constexpr int kMillion = 1000000;
constexpr std::uintmax_t kBytesPerRow = 28 * 1024;
enum Source { kSqlite = 0, kMariaDb = 1 };
const char* sourceName(int source) { return source == kSqlite ? "SQLite" : "MariaDB"; }

fs::path benchFolder() { return fs::temp_directory_path() / "celvane-scale-bench"; }
fs::path sqliteFile(int rows) { return benchFolder() / ("library-" + std::to_string(rows) + ".db"); }
int mariaDbPort() {
  const char* port = std::getenv("CELVANE_BENCH_MARIADB_PORT");
  return port && *port ? std::atoi(port) : 0;
}
std::string mariaDbPassword() {
  const char* p = std::getenv("CELVANE_TEST_MARIADB_PASSWORD");
  return p && *p ? p : "celvane";
}
// One database per size on the server: the program reads the table `data`.
std::string mariaDbDatabase(int rows) { return "celvane_scale_" + std::to_string(rows); }
std::string dataSource(int source, int rows) { return std::string(sourceName(source)) + std::to_string(rows); }

void writeOdbcIni() {
  static bool written = false;
  if (written) return;
  fs::create_directories(benchFolder());
  const fs::path ini = benchFolder() / "odbc.ini";
  std::ofstream out(ini);
  for (int rows : {10000, 100000, kMillion}) {
    out << "[" << dataSource(kSqlite, rows) << "]\nDriver = SQLite3\nDatabase = " << sqliteFile(rows).string()
        << "\nStepAPI = 1\n\n";
    out << "[" << dataSource(kMariaDb, rows) << "]\nDriver = MariaDB Unicode\nServer = 127.0.0.1\nPort = "
        << mariaDbPort() << "\nDatabase = " << mariaDbDatabase(rows) << "\nCHARSET = utf8mb4\n\n";
  }
  out.close();
  setenv("ODBCINI", ini.c_str(), 1);
  setenv("XDG_CACHE_HOME", (benchFolder() / "cache").c_str(), 1);
  written = true;
}

std::string connectString(int source, int rows) {
  return "DSN=" + dataSource(source, rows) + (source == kMariaDb ? ";UID=root;PWD=" + mariaDbPassword() : "");
}

int run(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string mariaDbClient(const std::string& database) {
  return "mariadb --no-defaults -h 127.0.0.1 -P " + std::to_string(mariaDbPort()) + " -u root -p" + mariaDbPassword() +
         (database.empty() ? "" : " " + database);
}

// A server that restarted since the table last changed no longer knows when that was, and every
// check of a cache falls back to the server's digest of the rows (BM_ServerDigest measures it).
// A row added and removed again, as a recording and a deletion would, lets its change
// information hold again, as on a server that has been running.
void knownUpdate(platform::Connection& db) {
  platform::TableMarker marker;
  if (!platform::readTableMarker(db, &marker).ok() || marker.sure || marker.text.empty()) return;
  db.execute("insert into data (ID) values ('settle')");
  db.execute("delete from data where ID = 'settle'");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
}

// Whether the library's spectra are stored as the workstation stores them, as text. SQLite's
// readfile() gives a blob, which the ODBC driver hands over as X'...' hex: a library made so
// would be compared as hex text, not as spectra.
bool holdsText(platform::Connection& db, int source) {
  if (source != kSqlite) return true;
  platform::Result r;
  return db.query("select typeof(Raman) from data limit 1", {}, &r).ok() && r.next() && r.text(0) == "text";
}

// The columns the generated rows fill, the others left NULL.
const char kColumns[] = "(ID, `Project ID`, Name, Image, Rpath, Raman, Wavelength)";

// Makes the library of `rows` spectra when it is not there yet; false with the reason otherwise.
bool ensureLibrary(int source, int rows, std::string* why) {
  writeOdbcIni();
  if (source == kMariaDb && mariaDbPort() == 0) return *why = "set CELVANE_BENCH_MARIADB_PORT for MariaDB", false;
  if (rows == kMillion && !std::getenv("CELVANE_BENCH_MILLION"))
    return *why = "set CELVANE_BENCH_MILLION=1 for a million spectra (about 25 GB)", false;
  platform::Connection db;
  if (db.open(connectString(source, rows)).ok() && benchlib::countRows(db) == rows && holdsText(db, source))
    return knownUpdate(db), true;
  db.close();
  std::error_code ec;
  const fs::space_info disk = fs::space(benchFolder(), ec);
  if (!ec && disk.available < static_cast<std::uintmax_t>(rows) * kBytesPerRow)
    return *why = "no room for " + std::to_string(rows) + " spectra: " + std::to_string(disk.available >> 30) +
                  " GB free", false;
  const fs::path script = benchFolder() / "make.sql";
  std::ofstream sql(script);
  const std::string signals = (kProject / "data/rm_signal").string();
  if (source == kSqlite) {
    fs::remove(sqliteFile(rows));
    sql << readFile(kProject / "database/sql/data-table.sql") << "\ncreate temp table signals(k integer primary key, raman);\n";
    for (int k = 1; k <= 60; ++k) sql << "insert into signals values (" << k << ", cast(readfile('" << signals << "/" << k << ".txt') as text));\n";
    sql << "begin;\nwith recursive n(r) as (select 0 union all select r + 1 from n where r < " << rows - 1
        << ") insert into data " << kColumns
        << " select 'W1-' || r, 1, 'cell ' || (r % 60 + 1), ' ', 'C:\\Spectrum\\' || r || '.txt', "
           "(select raman from signals where k = r % 60 + 1), '532' from n;\ncommit;\n";
    sql.close();
    if (run("sqlite3 '" + sqliteFile(rows).string() + "' < '" + script.string() + "'") != 0)
      return *why = "sqlite3 could not make the library", false;
  } else {
    const std::string database = mariaDbDatabase(rows);
    sql << "drop database if exists " << database << ";\ncreate database " << database
        << " character set utf8mb4;\nuse " << database << ";\n"
        << readFile(kProject / "database/sql/data-table.sql")
        << "\ncreate temporary table signals (k integer primary key, raman mediumblob);\n";
    for (int k = 1; k <= 60; ++k) {
      std::string text = readFile(kProject / "data/rm_signal" / (std::to_string(k) + ".txt"));
      std::string quoted;
      for (char c : text) quoted += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : c == '\t' ? "\\t" : std::string(1, c);
      sql << "insert into signals values (" << k << ", '" << quoted << "');\n";
    }
    sql << "insert into data " << kColumns << " select concat('W1-', seq), 1, concat('cell ', seq % 60 + 1), ' ', "
           "concat('C:\\\\Spectrum\\\\', seq, '.txt'), raman, '532' from seq_0_to_"
        << rows - 1 << " join signals on k = seq % 60 + 1 order by seq;\n";
    sql.close();
    if (run(mariaDbClient("") + " < '" + script.string() + "'") != 0) return *why = "mariadb could not make the library", false;
  }
  if (!db.open(connectString(source, rows)).ok() || benchlib::countRows(db) != rows)
    return *why = "the library was not made whole", false;
  knownUpdate(db);
  return true;
}

double processCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The program's own memory at its peak while it lives.
class AnonymousPeak {
 public:
  AnonymousPeak() : thread_([this] {
      while (!stop_) {
        peak_ = std::max(peak_.load(), benchlib::anonymousKiB());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }) {}
  ~AnonymousPeak() {
    stop_ = true;
    thread_.join();
  }
  double mib() const { return static_cast<double>(peak_) / 1024.0; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<long> peak_{0};
  std::thread thread_;
};

std::vector<double> testSpectrum() {
  std::vector<double> test(identification::kComparedPoints);
  readSpectrumText(readFile(kProject / "data/base.txt"), nullptr, test.data());
  return test;
}

std::string spectraCache(platform::Connection& db) {
  return identification::libraryCachePath(db.properties(), ".spectra");
}

void identify(benchmark::State& state, bool fromCache) {
  const int source = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
  std::string why;
  if (!ensureLibrary(source, rows, &why)) return state.SkipWithError(why.c_str());
  platform::Connection db;
  if (platform::Status s = db.open(connectString(source, rows)); !s.ok()) return state.SkipWithError(s.message().c_str());
  const std::vector<double> test = testSpectrum();
  const std::string cache = spectraCache(db);
  if (fromCache && !identification::searchNearest(db, test.data(), nullptr).ok()) return state.SkipWithError("failed");
  AnonymousPeak peak;
  double cpu = 0;
  for (auto _ : state) {
    if (!fromCache) {
      state.PauseTiming();
      fs::remove(cache);
      state.ResumeTiming();
    }
    const double before = processCpuMs();
    celvane::Expected<identification::NearestMatch> match = identification::searchNearest(db, test.data(), nullptr);
    cpu += processCpuMs() - before;
    if (!match) return state.SkipWithError(match.message().c_str());
    benchmark::DoNotOptimize(match->distance);
  }
  state.counters["rows"] = rows;
  state.counters["all_threads_cpu_ms"] = cpu / static_cast<double>(state.iterations());
  state.counters["peak_anon_MiB"] = peak.mib();
  state.counters["us_per_spectrum"] =
      benchmark::Counter(static_cast<double>(rows) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

void BM_Identify(benchmark::State& state) { identify(state, false); }
void BM_IdentifyAgain(benchmark::State& state) { identify(state, true); }

void BM_Client(benchmark::State& state) {
  const int source = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
  std::string why;
  if (!ensureLibrary(source, rows, &why)) return state.SkipWithError(why.c_str());
  const std::string command = source == kSqlite
                                  ? "sqlite3 '" + sqliteFile(rows).string() + "' 'select Raman from data'"
                                  : mariaDbClient(mariaDbDatabase(rows)) + " --quick --raw -N -e 'select Raman from data'";
  // GNU time reports the peak of the client it starts: a child forked from this program would
  // count this program's own pages as well, which it holds until it runs the client.
  const fs::path peakFile = benchFolder() / "client-peak.txt";
  long peakKiB = 0;
  for (auto _ : state) {
    const pid_t child = fork();
    if (child == 0) {
      execl("/usr/bin/time", "time", "-f", "%M", "-o", peakFile.c_str(), "sh", "-c", (command + " > /dev/null").c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return state.SkipWithError("the client (or /usr/bin/time) failed");
    // The shell execs the client as its last command, so this is the client's peak.
    state.PauseTiming();
    peakKiB = std::max(peakKiB, std::atol(readFile(peakFile).c_str()));
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.counters["client_peak_rss_MiB"] = static_cast<double>(peakKiB) / 1024.0;
  state.counters["us_per_spectrum"] =
      benchmark::Counter(static_cast<double>(rows) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}

void BM_ChangeCheck(benchmark::State& state) {
  const int source = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
  std::string why;
  if (!ensureLibrary(source, rows, &why)) return state.SkipWithError(why.c_str());
  platform::Connection db;
  if (!db.open(connectString(source, rows)).ok()) return state.SkipWithError("cannot open");
  platform::TableMarker before;
  identification::LibraryVersion version;
  bool sealed = false;
  if (!identification::versionBefore(db, &before).ok() || !identification::sealVersion(db, before, &version, &sealed).ok() ||
      !sealed)
    return state.SkipWithError("no version");
  version.digest.clear();  // the marker alone, as while the server runs
  for (auto _ : state) {
    bool current = false, refreshed = false;
    if (!identification::stillCurrent(db, &version, &current, &refreshed).ok() || !current)
      return state.SkipWithError("the library changed");
  }
  state.counters["rows"] = rows;
}

// A cached "SVM" answer as the batch command gives it in a process of its own: the open-set
// library read from its cache file (the library's bounds, the file, the change check), the test
// placed and ranked, the record shown read back; BM_ChangeCheck is its reference. The library is
// trained once, before the first measurement, when no cache of it is there yet.
void BM_SvmCached(benchmark::State& state) {
  const int source = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
  std::string why;
  if (!ensureLibrary(source, rows, &why)) return state.SkipWithError(why.c_str());
  platform::Connection db;
  if (!db.open(connectString(source, rows)).ok()) return state.SkipWithError("cannot open");
  db.setQueryTimeout(0);
  const SpectrumPoints test = allStoredPoints(readFile(kProject / "data/rm_signal/14.txt"));
  identification::TestSpectrum spectrum;
  spectrum.x = test.x;
  spectrum.y = test.y;
  {
    identification::HeldOpenSetLibrary first;
    if (celvane::Status s = first.ensure(db); !s.ok()) return state.SkipWithError(s.message().c_str());
  }
  for (auto _ : state) {
    auto held = std::make_shared<identification::HeldOpenSetLibrary>();
    const auto result = identification::SvmMethod(held).identify(db, spectrum, nullptr);
    if (!result || held->lastSource() != identification::LibraryOrigin::kCacheFile)
      return state.SkipWithError("the cache did not answer");
    benchmark::DoNotOptimize(result->rows.data());
  }
  state.counters["rows"] = rows;
}

// Training the open-set library of "SVM" and "Correlation" from the table, its cache file
// removed first: the whole of what the first "SVM" search after a change costs, with the
// processor time of every thread, the program's own memory at its peak and the rows trained on.
void BM_Train(benchmark::State& state) {
  const int source = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
  std::string why;
  if (!ensureLibrary(source, rows, &why)) return state.SkipWithError(why.c_str());
  platform::Connection db;
  if (!db.open(connectString(source, rows)).ok()) return state.SkipWithError("cannot open");
  db.setQueryTimeout(0);
  const std::string cache = identification::HeldOpenSetLibrary::cachePath(db.properties());
  AnonymousPeak peak;
  double cpu = 0;
  std::size_t trainingRows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(cache);
    state.ResumeTiming();
    const double before = processCpuMs();
    identification::HeldOpenSetLibrary held;
    if (celvane::Status s = held.ensure(db); !s.ok()) return state.SkipWithError(s.message().c_str());
    if (held.lastSource() != identification::LibraryOrigin::kTrained) return state.SkipWithError("not trained");
    cpu += processCpuMs() - before;
    trainingRows = held.library().rows().size();
  }
  state.counters["rows"] = rows;
  state.counters["training_rows"] = static_cast<double>(trainingRows);
  state.counters["all_threads_cpu_ms"] = cpu / static_cast<double>(state.iterations());
  state.counters["peak_anon_MiB"] = peak.mib();
}

void serverScan(benchmark::State& state, bool ours) {
  const int rows = static_cast<int>(state.range(1));
  std::string why;
  if (!ensureLibrary(kMariaDb, rows, &why)) return state.SkipWithError(why.c_str());
  platform::Connection db;
  if (!db.open(connectString(kMariaDb, rows)).ok()) return state.SkipWithError("cannot open");
  db.setQueryTimeout(0);
  for (auto _ : state) {
    std::string digest;
    if (ours) {
      if (!platform::serverTableDigest(db, &digest).ok()) return state.SkipWithError("no digest");
    } else {
      platform::Result r;
      if (!db.query("checksum table data", {}, &r).ok() || !r.next()) return state.SkipWithError("no checksum");
    }
  }
  state.counters["rows"] = rows;
}
void BM_ServerDigest(benchmark::State& state) { serverScan(state, true); }
void BM_ChecksumTable(benchmark::State& state) { serverScan(state, false); }

void sizes(benchmark::internal::Benchmark* b) {
  for (int source : {kSqlite, kMariaDb})
    for (int rows : {10000, 100000, kMillion}) b->Args({source, rows});
  b->ArgNames({"source", "rows"})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
}
void serverSizes(benchmark::internal::Benchmark* b) {
  for (int rows : {10000, 100000, kMillion}) b->Args({kMariaDb, rows});
  b->ArgNames({"source", "rows"})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
}

BENCHMARK(BM_Identify)->Apply(sizes);
BENCHMARK(BM_IdentifyAgain)->Apply(sizes);
BENCHMARK(BM_Client)->Apply(sizes);
BENCHMARK(BM_ChangeCheck)->Apply(sizes);
BENCHMARK(BM_SvmCached)->Apply(sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Train)->Apply(sizes);
BENCHMARK(BM_ServerDigest)->Apply(serverSizes);
BENCHMARK(BM_ChecksumTable)->Apply(serverSizes);

// Eight clients identify at once while a ninth records: each answer must name the row an
// identification alone names, no recorded row may be lost, and the eight together should take
// no longer than one after another.
int sharedServer(int rows) {
  std::string why;
  if (!ensureLibrary(kMariaDb, rows, &why)) return std::fprintf(stderr, "%s\n", why.c_str()), 1;
  const std::vector<double> test = testSpectrum();
  const auto seconds = [](auto since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  };
  // Every client reads the table: the cache of parsed spectra is removed before, and the ninth's
  // recording leaves any made meanwhile stale.
  const auto alone = [&](int client, identification::NearestMatch* out) {
    platform::Connection db;
    if (!db.open(connectString(kMariaDb, rows)).ok()) return false;
    auto match = identification::searchNearest(db, test.data(), nullptr);
    if (!match) return std::fprintf(stderr, "client %d: %s\n", client, match.message().c_str()), false;
    *out = *match;
    return true;
  };
  identification::NearestMatch expected;
  {
    platform::Connection db;
    if (!db.open(connectString(kMariaDb, rows)).ok()) return 1;
    fs::remove(spectraCache(db));
  }
  auto start = std::chrono::steady_clock::now();
  if (!alone(0, &expected)) return 1;
  const double one = seconds(start);

  platform::Connection recorder;
  if (!recorder.open(connectString(kMariaDb, rows)).ok()) return 1;
  const long long before = benchlib::countRows(recorder);
  std::atomic<bool> identifying{true};
  std::atomic<int> recorded{0}, refused{0};
  std::thread ninth([&] {
    const std::string raman = readFile(kProject / "data/rm_signal/7.txt");
    while (identifying) {
      if (recorder.execute("insert into data (ID, Name, Raman) values (?, 'recorded', ?)",
                           {"R-" + std::to_string(recorded.load()), raman}).ok())
        ++recorded;
      else
        ++refused;
    }
  });
  std::vector<identification::NearestMatch> got(8);
  std::vector<int> ok(8, 0);
  {
    platform::Connection db;
    if (!db.open(connectString(kMariaDb, rows)).ok()) return 1;
    fs::remove(spectraCache(db));
  }
  start = std::chrono::steady_clock::now();
  {
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c) clients.emplace_back([&, c] { ok[static_cast<std::size_t>(c)] = alone(c + 1, &got[static_cast<std::size_t>(c)]); });
    for (std::thread& t : clients) t.join();
  }
  const double eight = seconds(start);
  identifying = false;
  ninth.join();
  const long long after = benchlib::countRows(recorder);
  int right = 0;
  for (int c = 0; c < 8; ++c)
    right += ok[static_cast<std::size_t>(c)] && got[static_cast<std::size_t>(c)].record.id == expected.record.id &&
             got[static_cast<std::size_t>(c)].distance == expected.distance;
  recorder.execute("delete from data where Name = 'recorded'");
  std::printf("rows %d: one alone %.2f s; eight at once %.2f s (%.2f of eight one after another); right %d of 8 "
              "(%s, %f); recorded %d, refused %d, rows gained %lld, lost %lld\n",
              rows, one, eight, eight / (8 * one), right, expected.record.id.c_str(), expected.distance, recorded.load(),
              refused.load(), after - before, recorded.load() - (after - before));
  return right == 8 && after - before == recorded.load() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--clients") return sharedServer(std::atoi(argv[2]));
  return bench::runWithRatios(argc, argv, {{"BM_Identify", "BM_Client"},
                                           {"BM_IdentifyAgain", "BM_Client"},
                                           {"BM_ServerDigest", "BM_ChecksumTable"}});
}
