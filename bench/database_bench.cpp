// Listing the table `data` into the record list: 10,000 records, each with a spectrum text of
// 1581 lines (about 25 KB), from an SQLite data source read through ODBC with StepAPI=1. For
// contrast, the same rows read by sqlite3's own command-line client. Also the cost of scrolling
// the filled list by a page and painting it, which is what keeps the window responsive.
//
// Counters: rows listed, growth of the program's own resident memory while listing (MB) and the
// bytes of text the list holds (MB), so that memory can be compared with the data itself.

#include <QApplication>
#include <QImage>
#include <QScrollBar>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_library.h"
#include "bench/reference_ratio.h"
#include "database/data_table.h"
#include "database/record_host.h"
#include "database/record_listing.h"
#include "database/recording.h"
#include "platform/widgets/dialog.h"
#include "platform/widgets/list_control.h"
#include "platform/odbc/odbc.h"
#include "resources/database_dialogs.h"

namespace {

constexpr int kRecords = 10000;
constexpr int kLines = 1581;

std::string spectrum(int seed) {
  std::string text;
  char line[64];
  for (int i = 0; i < kLines; ++i) {
    std::snprintf(line, sizeof line, "%f\t%f\r\n", 400.0 + 1.9 * i, 1000 + 300 * std::sin(0.01 * i * (seed % 9 + 1)));
    text += line;
  }
  return text;
}

class Host : public RecordHost {
 public:
  Host() : window_(res::dbSetDialog()) {
    list_.resize(900, 500);
    const char* captions[] = {"ID", "Project ID", "Name", "Temperature_sample", "Coordinate", "Image", "Rpath",
                              "Date", "Humidity", "Raman", "Operator", "Medium", "Shaking", "Incubation time",
                              "OD", "Note", "Slide", "Power", "Temperature", "Note_instrument", "Laser",
                              "Filter", "Grating", "Objective", "Acquisition time", "Wavelength"};
    for (int c = 0; c < 26; ++c) list_.insertColumn(c, captions[c], 50);
    list_.setFullRowSelect(true);
  }
  platform::Connection& recordDatabase() override { return connection_; }
  platform::ListControl& recordList() override { return list_; }
  void setRecordStatus(const std::string&) override {}
  platform::Dialog& recordWindow() override { return window_; }

 private:
  platform::Connection connection_;
  platform::ListControl list_;
  platform::Dialog window_;
};

// A data source "raman_bench" on an SQLite file of kRecords records, made once per run.
struct BenchDatabase {
  std::string folder;
  std::string file;
  bool ready = false;

  BenchDatabase() {
    char made[] = "/tmp/celvane-bench.XXXXXX";
    if (!mkdtemp(made)) return;
    folder = made;
    file = folder + "/raman.db";
    std::ofstream(folder + "/odbc.ini") << "[raman_bench]\nDriver = SQLite3\nDatabase = " << file
                                       << "\nStepAPI = 1\nTimeout = 5000\n";
    setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);

    const auto schema = std::filesystem::path(__FILE__).parent_path().parent_path() / "database/sql/data-table.sql";
    std::ifstream in(schema);
    // One statement: the schema file without its comment lines and final ';'.
    std::string sql;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("--", 0) != 0) sql += line + "\n";
    sql.erase(sql.find_last_of(';'));
    platform::Connection c;
    platform::Status s = c.open("DSN=raman_bench");
    if (s.ok()) s = c.execute(sql);
    if (!s.ok()) {
      std::fprintf(stderr, "bench database: %s\n", s.toString().c_str());
      return;
    }
    c.execute("BEGIN");
    for (int i = 0; i < kRecords; ++i) {
      s = c.execute(
          data_table::insertRowSql(), recordedRow("W1-" + std::to_string(i), 1, "cell", "C:\\Spectrum\\" + std::to_string(i) + ".txt",
                                        spectrum(i % 50)));
      if (!s.ok()) return;
    }
    c.execute("COMMIT");
    ready = true;
  }
  ~BenchDatabase() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

BenchDatabase& database() {
  static BenchDatabase db;
  return db;
}

void BM_ListRecords(benchmark::State& state) {
  if (!database().ready) return state.SkipWithError("cannot make the bench database");
  Host host;
  if (!host.recordDatabase().open("DSN=raman_bench").ok()) return state.SkipWithError("cannot open");
  double growthMb = 0, heldMb = 0;
  int rows = 0;
  // Timed: listings as a user repeats them, each reusing the heap the one before freed.
  for (auto _ : state) {
    host.recordList().deleteAllItems();
    const celvane::Expected<int> listed = listRecords(host, Listing::kFull);
    rows = listed.ok() ? *listed : 0;
  }
  // Untimed: one more listing on a heap handed back to the system, whose growth is then all the
  // memory a listing takes. Without the trim the allocator gives it what the last one freed.
  host.recordList().deleteAllItems();
  malloc_trim(0);
  const long before = benchlib::anonymousKiB();
  listRecords(host, Listing::kFull);
  growthMb = (benchlib::anonymousKiB() - before) / 1024.0;
  std::size_t held = 0;
  for (int r = 0; r < host.recordList().itemCount(); ++r)
    for (int c = 0; c < 26; ++c) held += host.recordList().itemText(r, c).size();
  heldMb = held / (1024.0 * 1024.0);
  state.counters["rows"] = rows;
  state.counters["rss_growth_MB"] = growthMb;
  state.counters["list_text_MB"] = heldMb;
  // Memory the listing took per byte of text it holds.
  state.counters["memory_ratio"] = heldMb > 0 ? growthMb / heldMb : 0;
}
BENCHMARK(BM_ListRecords)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

void BM_ClientReadsTheSameRows(benchmark::State& state) {
  if (!database().ready) return state.SkipWithError("cannot make the bench database");
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    FILE* pipe = popen(("sqlite3 -batch -noheader -tabs '" + database().file + "' 'select * from data'").c_str(), "r");
    if (!pipe) return state.SkipWithError("no sqlite3");
    char buffer[1 << 16];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) bytes += n;
    pclose(pipe);
  }
  state.counters["output_MB"] = bytes / (1024.0 * 1024.0);
}
BENCHMARK(BM_ClientReadsTheSameRows)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

// The same rows through ODBC, every cell fetched into a buffer kept from row to row and
// dropped: the driver's share of a listing, under which the listing cannot go.
void BM_FetchTheSameRows(benchmark::State& state) {
  if (!database().ready) return state.SkipWithError("cannot make the bench database");
  platform::Connection db;
  if (!db.open("DSN=raman_bench").ok()) return state.SkipWithError("cannot open");
  std::string cell;
  for (auto _ : state) {
    platform::Result r;
    if (!db.query("select * from data", {}, &r).ok()) return state.SkipWithError("query failed");
    std::size_t bytes = 0;
    while (r.next())
      for (int c = 0; c < r.columnCount(); ++c) {
        r.swapText(c, cell);
        bytes += cell.size();
      }
    if (!r.status().ok()) return state.SkipWithError(r.status().message().c_str());
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_FetchTheSameRows)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);

// One page of scrolling in the filled list, painted: the work of one scroll step in the window.
void BM_ScrollListedPage(benchmark::State& state) {
  if (!database().ready) return state.SkipWithError("cannot make the bench database");
  Host host;
  if (!host.recordDatabase().open("DSN=raman_bench").ok()) return state.SkipWithError("cannot open");
  listRecords(host, Listing::kFull);
  platform::ListControl& list = host.recordList();
  list.show();
  QImage canvas(list.viewport()->size(), QImage::Format_RGB32);
  QScrollBar* bar = list.verticalScrollBar();
  for (auto _ : state) {
    bar->setValue((bar->value() + bar->pageStep()) % (bar->maximum() + 1));
    list.viewport()->render(&canvas);
  }
}
BENCHMARK(BM_ScrollListedPage)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication application(argc, argv);
  return bench::runWithRatios(argc, argv, {{"BM_ListRecords", "BM_ClientReadsTheSameRows"}, {"BM_FetchTheSameRows", "BM_ClientReadsTheSameRows"}});
}
