#include "tests/support/test_database.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace testsupport {
namespace {

constexpr const char* kDataTableSql = CELVANE_DATA_TABLE_SQL;

std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs `command` through the shell; returns its exit status and its output (stdout and stderr).
int runCommand(const std::string& command, std::string* output) {
  output->clear();
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return -1;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output->append(buffer, n);
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

// unixODBC reads ODBCINI once per process and keeps the path, so every fixture of a process
// writes the same file, in a folder made on first use and removed when the process ends.
const std::string& processOdbcIni() {
  // Never destroyed: fixtures held in statics are destroyed after every exit handler has run.
  static const std::string* path = [] {
    char folder[] = "/tmp/celvane-odbc.XXXXXX";
    if (!mkdtemp(folder)) return new std::string("/tmp/celvane-odbc.ini");
    static const std::string* made = new std::string(folder);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*made, ignored);
    });
    return new std::string(*made + "/odbc.ini");
  }();
  return *path;
}

// unixODBC keeps what it once read of a data source's entry for the life of the process and does
// not see later changes to it. The first fixture of a process (under CTest, each case runs in a
// process of its own) gets "raman"; later ones get fresh names.
std::string nextDataSourceName() {
  static int fixtures = 0;
  return ++fixtures == 1 ? "raman" : "raman_" + std::to_string(fixtures);
}

// The sections of every live fixture, so that fixtures alive at once all find their data source.
std::map<std::string, std::string>& liveSections() {
  static auto* sections = new std::map<std::string, std::string>;  // never destroyed, as above
  return *sections;
}

void writeLiveSections() {
  std::string ini;
  for (const auto& [name, text] : liveSections()) ini += text;
  writeFile(processOdbcIni(), ini);
  setenv("ODBCINI", processOdbcIni().c_str(), 1);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

}  // namespace

std::string backendName(Backend backend) {
  return backend == Backend::kSqlite ? "SQLite" : "MariaDB";
}

std::string backendParamName(const ::testing::TestParamInfo<Backend>& info) {
  return backendName(info.param);
}

std::string TestDatabase::connectString(const std::string& dsn, const std::string& password) {
  return "ODBC;server=127.0.0.1;DSN=" + dsn + ";UID=root;PWD=" + password;
}

std::unique_ptr<TestDatabase> TestDatabase::create(Backend backend, const Options& options,
                                                   std::string* unavailable,
                                                   std::string* failure) {
  std::unique_ptr<TestDatabase> db(new TestDatabase);
  db->backend_ = backend;
  db->dataSourceName_ = nextDataSourceName();

  int port = 0;
  if (backend == Backend::kMariaDb) {
    const char* portText = std::getenv("CELVANE_TEST_MARIADB_PORT");
    if (options.mariaDbPort == 0 && (!portText || !*portText)) {
      *unavailable =
          "CELVANE_TEST_MARIADB_PORT is not set: run tools/test.sh, or start a server with "
          "`tools/mariadb.sh start DIR PORT` and export the port";
      return nullptr;
    }
    port = options.mariaDbPort != 0 ? options.mariaDbPort : std::atoi(portText);
    const char* password = std::getenv("CELVANE_TEST_MARIADB_PASSWORD");
    db->password_ = password && *password ? password : "celvane";
  }

  char folder[] = "/tmp/celvane-db.XXXXXX";
  if (!mkdtemp(folder)) {
    *failure = "cannot make a temporary folder";
    return nullptr;
  }
  db->folder_ = folder;
  // The identification's caches of a server's library go to the user's cache folder: this test's
  // own, never the account's.
  setenv("XDG_CACHE_HOME", (std::string(folder) + "/cache").c_str(), 1);

  if (backend == Backend::kSqlite) {
    // StepAPI=1: the driver steps through a result row by row instead of loading all of it.
    db->raman_ = {{"Driver", "SQLite3"},
                  {"Database", db->folder_ + "/raman.db"},
                  {"StepAPI", "1"},
                  {"Timeout", "5000"}};
  } else {
    // The client reads the password from a file only this user can read, not the command line.
    const std::string cnf = db->folder_ + "/client.cnf";
    if (!writeFile(cnf, "[client]\nhost=127.0.0.1\nport=" + std::to_string(port) +
                            "\nuser=root\npassword=" + db->password_ + "\n")) {
      *failure = "cannot write " + cnf;
      return nullptr;
    }
    chmod(cnf.c_str(), 0600);
    static std::atomic<int> counter{0};
    db->mariaDbName_ = "celvane_t" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    std::string output;
    const int rc = runCommand(
        "mariadb --defaults-file=" + shellQuoted(cnf) + " -N -B -e " +
            shellQuoted("CREATE DATABASE `" + db->mariaDbName_ +
                        "` CHARACTER SET utf8mb4 COLLATE utf8mb4_unicode_ci"),
        &output);
    if (rc != 0) {
      db->mariaDbName_.clear();
      *unavailable = "the MariaDB test server on 127.0.0.1:" + std::to_string(port) +
                     " is not reachable: " + output;
      return nullptr;
    }
    // The database is utf8mb4 and CHARSET=utf8mb4 says so to the driver explicitly: the
    // program's texts are UTF-8 and pass through the ANSI entry points unchanged.
    // OPTION=1048576 is Connector/ODBC's "don't cache results of forward-only cursors" flag,
    // asking the driver to stream rows instead of reading a whole result before handing over
    // the first one. The Debian 12 driver (3.1.15) ignores it, as it ignores every other OPTION
    // bit, NO_CACHE and FORWARDONLY: it reads every result whole (the Raman column of 10,000
    // spectra raises the reader's memory by about 260 MB; see bench/platform_bench.cpp).
    db->raman_ = {{"Driver", "MariaDB Unicode"},
                  {"Server", "127.0.0.1"},
                  {"Port", std::to_string(port)},
                  {"Database", db->mariaDbName_},
                  {"CHARSET", "utf8mb4"},
                  {"OPTION", "1048576"}};
  }

  db->writeOdbcIni();

  platform::Status s = db->connection_.open(db->connectString());
  if (!s.ok()) {
    *failure = "cannot open the test data source: " + s.toString();
    return nullptr;
  }
  if (options.createDataTable) {
    s = db->createDataTable();
    if (!s.ok()) {
      *failure = "cannot create the table data: " + s.toString();
      return nullptr;
    }
  }
  return db;
}

TestDatabase::~TestDatabase() {
  connection_.close();
  if (!mariaDbName_.empty()) {
    std::string output;
    runCommand("mariadb --defaults-file=" + shellQuoted(folder_ + "/client.cnf") + " -N -B -e " +
                   shellQuoted("DROP DATABASE IF EXISTS `" + mariaDbName_ + "`"),
               &output);
  }
  liveSections().erase(dataSourceName_);
  for (const auto& [name, entries] : extra_) liveSections().erase(dataSourceName_ + "/" + name);
  writeLiveSections();
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

void TestDatabase::writeOdbcIni() {
  auto section = [](const std::string& name, const IniEntries& entries) {
    std::string text = "[" + name + "]\n";
    for (const auto& [key, value] : entries) text += key + " = " + value + "\n";
    return text + "\n";
  };
  liveSections()[dataSourceName_] = section(dataSourceName_, raman_);
  for (const auto& [name, entries] : extra_) {
    liveSections()[dataSourceName_ + "/" + name] = section(name, entries);
  }
  writeLiveSections();
}

void TestDatabase::addDataSource(const std::string& name, const IniEntries& entries) {
  for (auto& [existing, values] : extra_) {
    if (existing == name) {
      values = entries;
      writeOdbcIni();
      return;
    }
  }
  extra_.emplace_back(name, entries);
  writeOdbcIni();
}

platform::Status TestDatabase::createDataTable() {
  std::ifstream in(kDataTableSql);
  if (!in) return platform::Status::error(std::string("cannot read ") + kDataTableSql);
  // Comment lines out, then one statement per ';'.
  std::string script;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("--", 0) != 0) script += line + "\n";
  }
  size_t start = 0;
  while (start < script.size()) {
    size_t end = script.find(';', start);
    if (end == std::string::npos) end = script.size();
    const std::string statement = script.substr(start, end - start);
    if (statement.find_first_not_of(" \t\r\n") != std::string::npos) {
      platform::Status s = connection_.execute(statement);
      if (!s.ok()) return s;
    }
    start = end + 1;
  }
  return platform::Status();
}

platform::Status TestDatabase::insertRow(const DataRow& row) {
  return connection_.execute(data_table::insertRowSql(), row.values());
}

long long TestDatabase::countRows() {
  auto rows = readRows("select count(*) from data");
  if (rows.size() != 1 || rows[0].size() != 1) return -1;
  return std::atoll(rows[0][0].c_str());
}

std::vector<std::vector<std::string>> TestDatabase::readRows(
    const std::string& sql, const std::vector<platform::Value>& params) {
  std::vector<std::vector<std::string>> rows;
  platform::Result result;
  platform::Status s = connection_.query(sql, params, &result);
  if (!s.ok()) {
    ADD_FAILURE() << sql << ": " << s.toString();
    return rows;
  }
  while (result.next()) {
    std::vector<std::string> row;
    for (int c = 0; c < result.columnCount(); ++c) row.push_back(result.text(c));
    rows.push_back(std::move(row));
  }
  if (!result.status().ok()) ADD_FAILURE() << sql << ": " << result.status().toString();
  return rows;
}

std::optional<std::vector<std::string>> TestDatabase::clientQuery(const std::string& sql) {
  const std::string script = folder_ + "/client.sql";
  if (!writeFile(script, sql + ";\n")) {
    ADD_FAILURE() << "cannot write " << script;
    return std::nullopt;
  }
  std::string command;
  if (backend_ == Backend::kSqlite) {
    command = "sqlite3 -batch -noheader -tabs " + shellQuoted(folder_ + "/raman.db");
  } else {
    command = "mariadb --defaults-file=" + shellQuoted(folder_ + "/client.cnf") + " -N -B " +
              shellQuoted(mariaDbName_);
  }
  std::string output;
  if (runCommand(command + " < " + shellQuoted(script), &output) != 0) {
    ADD_FAILURE() << "client failed on " << sql << ": " << output;
    return std::nullopt;
  }
  return lines(output);
}

void DatabaseTest::SetUp() {
  std::string unavailable;
  std::string failure;
  db_ = TestDatabase::create(GetParam(), options(), &unavailable, &failure);
  if (!unavailable.empty()) GTEST_SKIP() << unavailable;
  ASSERT_TRUE(db_) << failure;
}

int unusedLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

}  // namespace testsupport
