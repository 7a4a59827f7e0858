// Opening and closing connections with the workstation's connection string, on SQLite and on
// the MariaDB test server.

#include <functional>

#include <gtest/gtest.h>

#include "platform/odbc/odbc.h"
#include "tests/support/test_database.h"

namespace {

using platform::Connection;
using platform::Result;
using platform::Status;
using testsupport::Backend;
using testsupport::DataRow;
using testsupport::IniEntries;
using testsupport::TestDatabase;

std::string firstText(Connection& c, const std::string& sql) {
  Result r;
  Status s = c.query(sql, {}, &r);
  if (!s.ok() || !r.next()) return "<" + s.toString() + r.status().toString() + ">";
  return r.text(0);
}

class ConnectionTest : public testsupport::DatabaseTest {};

TEST_P(ConnectionTest, OpensWithTheFrameworkStyleString) {
  ASSERT_TRUE(db_->insertRow(DataRow{}).ok());
  Connection c;
  EXPECT_FALSE(c.isOpen());
  const std::string withPrefix = db_->connectString();
  ASSERT_EQ(withPrefix.rfind("ODBC;server=127.0.0.1;DSN=" + db_->dataSourceName() + ";UID=root;PWD=", 0),
            0u);
  for (const std::string& s : {withPrefix, withPrefix.substr(5)}) {
    Status status = c.open(s);
    ASSERT_TRUE(status.ok()) << s << ": " << status.toString();
    EXPECT_TRUE(c.isOpen());
    EXPECT_EQ(firstText(c, "select count(*) from data"), "1");
  }
}

TEST_P(ConnectionTest, LearnsWhatTheDataSourceIsAndCanDoWhenItOpens) {
  Connection c;
  EXPECT_EQ(c.properties().kind, platform::DataSourceKind::kUnknown);
  ASSERT_TRUE(c.open(db_->connectString()).ok());
  const platform::DataSourceProperties& p = c.properties();
  EXPECT_EQ(p.dataSource, db_->dataSourceName());
  if (GetParam() == Backend::kSqlite) {
    const std::string file = db_->folder() + "/raman.db";
    EXPECT_EQ(p.kind, platform::DataSourceKind::kSqlite);
    EXPECT_EQ(p.product, "SQLite");
    EXPECT_EQ(p.database, file);
    EXPECT_EQ(p.databaseFile, file);
    EXPECT_EQ(p.identifierQuote, "\"");
    EXPECT_EQ(p.maxStatementBytes, 0u);
    EXPECT_EQ(p.timeout, platform::TimeoutMechanism::kStatementAttribute);
    EXPECT_FALSE(p.connectStringBracesHold);
    EXPECT_TRUE(p.extraReaders);
    EXPECT_TRUE(p.readSnapshots);
    EXPECT_EQ(p.rowIdColumn, "rowid");
    EXPECT_EQ(p.tableReads, platform::TableReads::kDatabaseFile);
  } else {
    EXPECT_EQ(p.kind, platform::DataSourceKind::kMariaDb);
    EXPECT_EQ(p.product, "MariaDB");
    EXPECT_EQ(p.database.rfind("celvane_t", 0), 0u) << p.database;
    EXPECT_EQ(p.databaseFile, "");
    EXPECT_EQ(p.identifierQuote, "`");
    EXPECT_GT(p.maxStatementBytes, 0u);
    EXPECT_EQ(p.timeout, platform::TimeoutMechanism::kServerSessionLimit);
    EXPECT_TRUE(p.connectStringBracesHold);
    EXPECT_FALSE(p.extraReaders);
    EXPECT_FALSE(p.readSnapshots);
    EXPECT_EQ(p.rowIdColumn, "");
    EXPECT_EQ(p.tableReads, platform::TableReads::kServerStream);
  }
  c.close();
  EXPECT_EQ(c.properties().kind, platform::DataSourceKind::kUnknown);
  EXPECT_EQ(c.properties().dataSource, "");
}

TEST_P(ConnectionTest, SqliteDatabaseFileIsReadThroughAMemoryMap) {
  // SQLite's default is no map at all; servers have no such setting.
  if (GetParam() != Backend::kSqlite) GTEST_SKIP() << "a setting of SQLite's";
  Connection c;
  ASSERT_TRUE(c.open(db_->connectString()).ok());
  EXPECT_GT(std::stoll(firstText(c, "PRAGMA mmap_size")), 0);
}

TEST_P(ConnectionTest, AnSqliteFileCanBeOpenedASecondTimeBesideItsConnection) {
  Connection first;
  ASSERT_TRUE(first.open(db_->connectString()).ok());
  ASSERT_TRUE(first.setQueryTimeout(7).ok());
  Connection second;
  const Status s = second.openBeside(first);
  if (GetParam() != Backend::kSqlite) {
    // A server connection would need the password, which is not kept.
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(second.isOpen());
    return;
  }
  ASSERT_TRUE(s.ok()) << s.toString();
  EXPECT_EQ(second.queryTimeout(), 7);
  // The same file: what one connection writes, the other reads.
  DataRow row;
  row.id = "beside";
  ASSERT_TRUE(db_->insertRow(row).ok());
  EXPECT_EQ(firstText(first, "select ID from data"), "beside");
  EXPECT_EQ(firstText(second, "select ID from data"), "beside");

  // A closed connection has nothing to open beside it.
  first.close();
  EXPECT_FALSE(second.openBeside(first).ok());
  EXPECT_FALSE(second.isOpen());
}

TEST_P(ConnectionTest, ConnectionsKeptBesideAreTheSameUntilItCloses) {
  Connection first;
  ASSERT_TRUE(first.open(db_->connectString()).ok());
  Connection* kept = first.keptBeside(0);
  if (GetParam() != Backend::kSqlite) {
    EXPECT_EQ(kept, nullptr);
    return;
  }
  ASSERT_NE(kept, nullptr);
  Connection* next = first.keptBeside(1);
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, kept);
  EXPECT_EQ(first.keptBeside(0), kept) << "kept, not opened again";
  ASSERT_TRUE(first.setQueryTimeout(9).ok());
  EXPECT_EQ(first.keptBeside(1)->queryTimeout(), 9) << "the timeout follows the connection's";
  DataRow row;
  row.id = "kept";
  ASSERT_TRUE(db_->insertRow(row).ok());
  EXPECT_EQ(firstText(*first.keptBeside(0), "select ID from data"), "kept");
  // Closed with it; nothing is kept beside a closed connection.
  first.close();
  EXPECT_EQ(first.keptBeside(0), nullptr);
  ASSERT_TRUE(first.open(db_->connectString()).ok());
  Connection* again = first.keptBeside(0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(firstText(*again, "select ID from data"), "kept");
}

TEST_P(ConnectionTest, AnInMemorySqliteDatabaseIsNotOpenedBesideItself) {
  if (GetParam() != Backend::kSqlite) GTEST_SKIP() << "an SQLite database";
  // A second connection to ":memory:" would reach another, empty database.
  IniEntries entries = db_->ramanEntries();
  for (auto& [key, value] : entries)
    if (key == "Database") value = ":memory:";
  db_->addDataSource("memory", entries);
  Connection first;
  ASSERT_TRUE(first.open("DSN=memory").ok());
  // Nor read beside the driver: the table is the driver's connection's alone.
  EXPECT_EQ(first.properties().tableReads, platform::TableReads::kOdbc);
  ASSERT_TRUE(first.execute("create table data (ID text)").ok());
  ASSERT_TRUE(first.execute("insert into data values ('in memory')").ok());
  Result table;
  ASSERT_TRUE(first.readTable("select ID from data", &table).ok());
  ASSERT_TRUE(table.next());
  EXPECT_EQ(table.text(0), "in memory");
  table.close();
  Connection second;
  EXPECT_FALSE(second.openBeside(first).ok());
  EXPECT_FALSE(second.isOpen());
}

struct OpenFailure {
  const char* name;
  // Prepares the fixture (an extra data source, say) and returns the connection string.
  std::function<std::string(TestDatabase&)> connectString;
  // Part of the driver's text that names the cause; nullptr when the back end has no such case.
  const char* sqliteText;
  const char* mariaDbText;
  const char* mariaDbState;
  int mariaDbNative;
};

const OpenFailure kOpenFailures[] = {
    {"UnknownDataSource",
     [](TestDatabase& db) { return TestDatabase::connectString("nosuch", db.password()); },
     "Data source name not found", "Data source name not found", "IM002", 0},
    {"WrongPassword",
     [](TestDatabase& db) { return TestDatabase::connectString(db.dataSourceName(), db.password() + "x"); },
     nullptr, "Access denied", "28000", 1045},  // ER_ACCESS_DENIED_ERROR
    {"ServerStopped",
     [](TestDatabase& db) {
       IniEntries entries = db.ramanEntries();
       for (auto& [key, value] : entries) {
         if (key == "Port") value = std::to_string(testsupport::unusedLoopbackPort());
         // SQLite has no server; its counterpart is a database file that cannot be made.
         if (key == "Database" && db.backend() == Backend::kSqlite) value = "/nonexistent/raman.db";
       }
       const std::string name = "stopped_" + testsupport::backendName(db.backend());
       db.addDataSource(name, entries);
       return TestDatabase::connectString(name, db.password());
     },
     "connect failed", "Can't connect", "HY000", 2002},  // CR_CONNECTION_ERROR
};

TEST_P(ConnectionTest, FailedOpenCarriesTheDriversTextAndStaysClosed) {
  for (const OpenFailure& f : kOpenFailures) {
    SCOPED_TRACE(f.name);
    const char* expected = GetParam() == Backend::kSqlite ? f.sqliteText : f.mariaDbText;
    if (!expected) continue;
    Connection c;
    // A failed open of an open connection leaves it closed too.
    ASSERT_TRUE(c.open(db_->connectString()).ok());
    Status s = c.open(f.connectString(*db_));
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(c.isOpen());
    EXPECT_NE(s.message().find(expected), std::string::npos) << s.toString();
    EXPECT_EQ(s.sqlState().size(), 5u) << s.toString();
    if (GetParam() == Backend::kMariaDb) {
      EXPECT_EQ(s.sqlState(), f.mariaDbState);
      EXPECT_EQ(s.nativeError(), f.mariaDbNative) << s.toString();
    }
    EXPECT_FALSE(c.execute("select 1").ok());
  }
}

// A connection string padded with a key no driver knows to `length` bytes in all.
std::string paddedTo(const std::string& connectString, size_t length) {
  const std::string key = ";CelvanePadding=";
  return connectString + key + std::string(length - connectString.size() - key.size(), 'p');
}

TEST_P(ConnectionTest, StringsLongerThanOdbcCanPassAreRefusedBeforeTheDriver) {
  // Without the prefix, as the driver manager receives it.
  const std::string valid = db_->connectString().substr(5);
  const std::string refusal = "ODBC passes at most 32767 bytes";
  // 65536 + n bytes would wrap to n in a 16-bit length and reach the driver as the valid
  // string alone; 32768 would wrap to a negative length.
  for (size_t length : {size_t{32768}, size_t{65535}, 65536 + valid.size(), size_t{200000}}) {
    SCOPED_TRACE(length);
    Connection c;
    const std::string padded = paddedTo(valid, length);
    for (const std::string& s : {padded, "ODBC;" + padded}) {
      Status status = c.open(s);
      EXPECT_FALSE(status.ok());
      EXPECT_FALSE(c.isOpen());
      EXPECT_NE(status.message().find(refusal), std::string::npos) << status.toString();
      EXPECT_NE(status.message().find(std::to_string(length)), std::string::npos) << status.toString();
    }
  }
  // At the limit the string goes to the driver, which takes the keys it knows.
  Connection c;
  Status status = c.open(paddedTo(valid, 32767));
  EXPECT_EQ(status.message().find(refusal), std::string::npos) << status.toString();
}

TEST_P(ConnectionTest, ClosedConnectionRefusesWorkAndReopens) {
  Connection c;
  ASSERT_TRUE(c.open(db_->connectString()).ok());
  ASSERT_TRUE(c.execute(data_table::insertRowSql(), DataRow{}.values()).ok());
  c.close();
  EXPECT_FALSE(c.isOpen());
  c.close();  // a second close is harmless

  Status s = c.execute(data_table::insertRowSql(), DataRow{}.values());
  EXPECT_FALSE(s.ok());
  EXPECT_FALSE(s.message().empty());
  Result r;
  EXPECT_FALSE(c.query("select * from data", {}, &r).ok());
  EXPECT_FALSE(r.next());

  ASSERT_TRUE(c.open(db_->connectString()).ok());
  EXPECT_EQ(firstText(c, "select count(*) from data"), "1");
}

TEST_P(ConnectionTest, ClosingUnderAnOpenResultEndsItWithAnError) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(db_->insertRow(DataRow{}).ok());
  for (const bool wholeTable : {false, true}) {
    SCOPED_TRACE(wholeTable ? "readTable" : "query");
    Connection c;
    ASSERT_TRUE(c.open(db_->connectString()).ok());
    Result r;
    ASSERT_TRUE((wholeTable ? c.readTable("select ID from data", &r) : c.query("select ID from data", {}, &r)).ok());
    ASSERT_TRUE(r.next());
    c.close();
    if (!wholeTable) {
      EXPECT_EQ(r.text(0), "");
      EXPECT_FALSE(r.status().ok());
    }
    // A read beside the driver holds its row until the next step; the step then fails (on a
    // server, the stream has its own login and may go on: it is not this connection's).
    if (!wholeTable || GetParam() == Backend::kSqlite) {
      EXPECT_FALSE(r.next());
      EXPECT_FALSE(r.status().ok());
    }
  }
}

TEST_P(ConnectionTest, MovedConnectionKeepsItsSession) {
  Connection a;
  ASSERT_TRUE(a.open(db_->connectString()).ok());
  Connection b = std::move(a);
  EXPECT_TRUE(b.isOpen());
  EXPECT_EQ(firstText(b, "select count(*) from data"), "0");
}

INSTANTIATE_TEST_SUITE_P(Backends, ConnectionTest, testsupport::allBackends(),
                         testsupport::backendParamName);

}  // namespace
