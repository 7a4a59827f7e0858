#pragma once
// A private data source "raman" for one test, in an odbc.ini of the test process's own (ODBCINI
// points at it; drivers still come from the system's odbcinst.ini, and the user's ~/.odbc.ini is
// never read), and behind it either a fresh SQLite file in a temporary folder or a fresh database
// on the MariaDB test server. The table `data` is made from database/sql/data-table.sql.
// Everything is removed again on destruction. The fixtures of a process share one odbc.ini, since
// unixODBC reads ODBCINI only once; each adds its sections and takes them out again. unixODBC also keeps what it once read of a
// data source's entry, so only the first fixture of a process names its data source "raman" (CTest
// runs every case in a process of its own); later ones are "raman_2", "raman_3"...: ask
// dataSourceName().
//
// XDG_CACHE_HOME points into the fixture's folder, so that the identification's caches of a
// server's library stay there. MariaDB is found through the environment: CELVANE_TEST_MARIADB_PORT (the server on 127.0.0.1
// that tools/test.sh or `tools/mariadb.sh start DIR PORT` started) and
// CELVANE_TEST_MARIADB_PASSWORD (root's password, default "celvane").

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/odbc/odbc.h"
#include "tests/support/data_row.h"

namespace testsupport {

enum class Backend { kSqlite, kMariaDb };

// "SQLite" or "MariaDB"; also the parameter name of TEST_P cases.
std::string backendName(Backend backend);
std::string backendParamName(const ::testing::TestParamInfo<Backend>& info);
// Both back ends, for INSTANTIATE_TEST_SUITE_P.
inline auto allBackends() { return ::testing::Values(Backend::kSqlite, Backend::kMariaDb); }

using IniEntries = std::vector<std::pair<std::string, std::string>>;

class TestDatabase {
 public:
  struct Options {
    bool createDataTable = true;
    // The MariaDB server's port on 127.0.0.1; 0 takes CELVANE_TEST_MARIADB_PORT. Tests that stop
    // and restart a server of their own name its port here.
    int mariaDbPort = 0;
  };

  // Sets up the data source. Returns null with `*unavailable` set when the back end cannot be
  // had here (MariaDB not configured or not reachable), and null with `*failure` set when set-up
  // went wrong for any other reason.
  static std::unique_ptr<TestDatabase> create(Backend backend, const Options& options,
                                              std::string* unavailable, std::string* failure);
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  Backend backend() const { return backend_; }
  const std::string& folder() const { return folder_; }
  // The password of the data source's user ("" for SQLite, which has none).
  const std::string& password() const { return password_; }

  // The workstation's connection string for data source `dsn` with `password`:
  // "ODBC;server=127.0.0.1;DSN=<dsn>;UID=root;PWD=<password>".
  static std::string connectString(const std::string& dsn, const std::string& password);
  // "raman" for the first fixture of the process (see above).
  const std::string& dataSourceName() const { return dataSourceName_; }
  // The connection string that opens dataSourceName() with the right password.
  std::string connectString() const { return connectString(dataSourceName_, password_); }

  // The entries of dataSourceName() in the private odbc.ini.
  const IniEntries& ramanEntries() const { return raman_; }
  // Adds (or replaces) data source `name` in the private odbc.ini.
  void addDataSource(const std::string& name, const IniEntries& entries);

  // Runs database/sql/data-table.sql (done by create() unless told otherwise).
  platform::Status createDataTable();

  // The fixture's own open connection to "raman" (for helpers; tests open their own).
  platform::Connection& connection() { return connection_; }
  platform::Status insertRow(const DataRow& row);
  // Rows in `data`, or -1 on an error (reported through ADD_FAILURE).
  long long countRows();
  // Every row of `sql` with every column as text; a failure is reported through ADD_FAILURE.
  std::vector<std::vector<std::string>> readRows(const std::string& sql,
                                                 const std::vector<platform::Value>& params = {});

  // Runs `sql` through the back end's command-line client (sqlite3 or mariadb), an access path
  // independent of ODBC, and returns its output lines (tab-separated columns, no header); nullopt
  // when the client failed (its output goes into ADD_FAILURE).
  std::optional<std::vector<std::string>> clientQuery(const std::string& sql);

 private:
  TestDatabase() = default;
  void writeOdbcIni();

  Backend backend_ = Backend::kSqlite;
  std::string folder_;
  std::string password_;
  std::string mariaDbName_;
  std::string dataSourceName_ = "raman";
  IniEntries raman_;
  std::vector<std::pair<std::string, IniEntries>> extra_;
  platform::Connection connection_;
};

// A loopback port nothing listens on (bound once, then released), for "server stopped" cases.
int unusedLoopbackPort();

// Base for database tests parameterised over the back ends: SetUp() makes `db_` or skips the
// case with the reason MariaDB is unavailable.
class DatabaseTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override;
  void TearDown() override { db_.reset(); }
  virtual TestDatabase::Options options() const { return {}; }

  std::unique_ptr<TestDatabase> db_;
};

}  // namespace testsupport
