#pragma once
// What the database benchmarks share: the project's files, a private odbc.ini of SQLite data
// sources in a folder of the temporary directory, and the row count of a library.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/odbc/odbc.h"

namespace benchlib {

namespace fs = std::filesystem;

// The project folder, where data/ and database/sql/ are.
inline const fs::path kProject = fs::path(__FILE__).parent_path().parent_path();

// The whole file as bytes ("" when it cannot be read).
inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes `folder`/odbc.ini with one SQLite data source (StepAPI on) per name and database file,
// and points ODBCINI at it. unixODBC reads ODBCINI once per process, before the first connect,
// so only the first call of a process counts.
inline void useSqliteDataSources(const fs::path& folder, const std::vector<std::pair<std::string, fs::path>>& sources) {
  static bool written = false;
  if (written) return;
  fs::create_directories(folder);
  const fs::path ini = folder / "odbc.ini";
  std::ofstream out(ini);
  for (const auto& [name, file] : sources)
    out << "[" << name << "]\nDriver = SQLite3\nDatabase = " << file.string() << "\nStepAPI = 1\n\n";
  out.close();
  setenv("ODBCINI", ini.c_str(), 1);
  written = true;
}

// The program's own resident memory in KiB (RssAnon of /proc/self/status), 0 where the system
// does not say. The resident size also counts the pages of a database file SQLite maps, which
// are the file's page cache, not memory the program takes.
inline long anonymousKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("RssAnon:", 0) == 0) return std::strtol(line.c_str() + 8, nullptr, 10);
  return 0;
}

// Rows of the table `data`, -1 when it cannot be counted.
inline long long countRows(platform::Connection& db) {
  platform::Result r;
  if (!db.query("select count(*) from data", {}, &r).ok() || !r.next()) return -1;
  return std::atoll(r.text(0).c_str());
}

}  // namespace benchlib
