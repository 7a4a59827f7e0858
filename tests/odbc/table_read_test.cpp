// Whole-table reads (Connection::readTable): the same rows, values and order as a plain query on
// each data source (on MariaDB they come through the client library, streamed), a read slower
// than the statement limit completes, and a server that sends nothing for the limit ends the
// read with the library's text.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/odbc/server_login.h"
#include "platform/odbc/server_stream.h"
#include "platform/odbc/odbc.h"
#include "tests/support/test_database.h"

namespace {

using platform::Connection;
using platform::Result;
using testsupport::Backend;
using testsupport::DataRow;

using Rows = std::vector<std::vector<std::string>>;

// Every row of `r` with `columns` columns as text, and whether each was NULL ("<null>").
Rows readAll(Result& r, int columns) {
  Rows rows;
  while (r.next()) {
    auto& row = rows.emplace_back();
    for (int c = 0; c < columns; ++c) row.push_back(r.isNull(c) ? "<null>" : r.text(c));
  }
  return rows;
}

class TableReadTest : public testsupport::DatabaseTest {
 protected:
  void insertRows(int n) {
    for (int i = 0; i < n; ++i) {
      DataRow row;
      // Not in sorting order, so that the order checked is the table's and not a sorted one.
      row.id = "W" + std::to_string((i * 7) % n);
      row.name = i % 2 ? "cell \xB5" : "cell";  // a byte that is not UTF-8 travels unchanged
      row.raman = testsupport::spectrumText(i == 1 ? 5000 : 40, i);
      ASSERT_TRUE(db_->insertRow(row).ok());
    }
  }
};

TEST_P(TableReadTest, GivesTheRowsAPlainQueryGivesInItsOrder) {
  insertRows(30);
  Connection& c = db_->connection();
  ASSERT_TRUE(c.execute("update data set Note = NULL where ID = 'W7'").ok());
  const std::string sql = "select ID, Name, Note, Raman from data";
  Result plain, table;
  ASSERT_TRUE(c.query(sql, {}, &plain).ok());
  const Rows expected = readAll(plain, 4);
  ASSERT_TRUE(c.readTable(sql, &table).ok());
  EXPECT_EQ(table.columnCount(), 4);
  EXPECT_EQ(table.columnName(1), "Name");
  const Rows rows = readAll(table, 4);
  EXPECT_TRUE(table.status().ok()) << table.status().toString();
  ASSERT_EQ(rows.size(), 30u);
  EXPECT_EQ(rows, expected);
  // The row whose Note was set NULL, and the long spectrum text, as stored.
  EXPECT_EQ(rows[1][2], "<null>");
  EXPECT_EQ(rows[1][3], testsupport::spectrumText(5000, 1));
  EXPECT_EQ(rows[3][1], "cell \xB5");
}

TEST_P(TableReadTest, ReusesTheBufferItSwapsInAndStopsEarlyCleanly) {
  insertRows(20);
  Connection& c = db_->connection();
  {
    Result r;
    ASSERT_TRUE(c.readTable("select Raman, ID from data", &r).ok());
    std::string raman;
    ASSERT_TRUE(r.next());
    r.swapText(0, raman);
    EXPECT_EQ(raman, testsupport::spectrumText(40, 0));
    ASSERT_TRUE(r.next());
    r.swapText(0, raman);
    EXPECT_EQ(raman, testsupport::spectrumText(5000, 1));
    // The rest is never read: giving the result up must not wait for it.
  }
  // The connection goes on serving statements.
  EXPECT_EQ(db_->countRows(), 20);
}

TEST_P(TableReadTest, AFailingQueryFailsWithTheDataSourcesText) {
  Result r;
  const platform::Status s = db_->connection().readTable("select Nothing from data", &r);
  // Some drivers report it at the first fetch.
  if (s.ok()) {
    EXPECT_FALSE(r.next());
    EXPECT_FALSE(r.status().ok());
    EXPECT_NE(r.status().message().find("Nothing"), std::string::npos) << r.status().message();
  } else {
    EXPECT_NE(s.message().find("Nothing"), std::string::npos) << s.message();
  }
}

TEST_P(TableReadTest, AReadSlowerThanTheStatementLimitCompletes) {
  // Rows of about 2 MB, more than the sockets between server and client hold, so that the
  // server is still sending while the reader dawdles.
  const std::string big = testsupport::spectrumText(150000, 0);
  for (int i = 0; i < 8; ++i) {
    DataRow row;
    row.id = "W" + std::to_string(i);
    row.raman = big;
    ASSERT_TRUE(db_->insertRow(row).ok());
  }
  Connection& c = db_->connection();
  ASSERT_TRUE(c.setQueryTimeout(1).ok());
  Result r;
  ASSERT_TRUE(c.readTable("select ID, Raman from data", &r).ok());
  int rows = 0;
  const auto start = std::chrono::steady_clock::now();
  while (r.next()) {
    // The reader takes its time over the first row, as a training busy with its rows does: the
    // read lasts well beyond the one-second limit, the server waiting to send the rest.
    if (++rows == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1600));
  }
  EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_TRUE(r.status().ok()) << r.status().toString();
  EXPECT_EQ(rows, 8);
}

INSTANTIATE_TEST_SUITE_P(Backends, TableReadTest, testsupport::allBackends(), testsupport::backendParamName);

// An SQLite file read without its memory map, as the pages beyond the map are: a scan reads the
// file in pieces, and a piece never outlives the state it was read in. Another connection's
// commits (in place, and, in WAL mode, checkpointed into the file) are seen by the next read.
class SqlitePiecesTest : public testsupport::DatabaseTest {};

TEST_P(SqlitePiecesTest, AScanWithoutTheMapSeesEveryCommitOfAnotherConnection) {
  for (const char* journal : {"DELETE", "WAL"}) {
    SCOPED_TRACE(journal);
    ASSERT_TRUE(db_->connection().execute("delete from data").ok());
    ASSERT_TRUE(db_->connection().execute(std::string("PRAGMA journal_mode = ") + journal).ok());
    for (int i = 0; i < 40; ++i) {
      DataRow row;
      row.id = "P" + std::to_string(i);
      row.raman = testsupport::spectrumText(300, i);
      ASSERT_TRUE(db_->insertRow(row).ok());
    }
    Connection reader, writer;
    ASSERT_TRUE(reader.open(db_->connectString()).ok());
    ASSERT_TRUE(writer.open(db_->connectString()).ok());
    ASSERT_TRUE(reader.execute("PRAGMA mmap_size = 0").ok());
    const std::string sql = "select ID, Raman from data";
    for (int round = 0; round < 3; ++round) {
      Result r;
      ASSERT_TRUE(reader.readTable(sql, &r).ok());
      const Rows rows = readAll(r, 2);
      ASSERT_EQ(rows.size(), 40u);
      for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(rows[i][0], "P" + std::to_string(i));
        ASSERT_EQ(rows[i][1], testsupport::spectrumText(300, i + 1000 * round)) << "row " << i << ", round " << round;
      }
      // Other numbers in every text, committed by the other connection.
      for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(writer.execute("update data set Raman = ? where ID = ?",
                                   {testsupport::spectrumText(300, i + 1000 * (round + 1)), "P" + std::to_string(i)})
                        .ok());
      if (std::string(journal) == "WAL") { ASSERT_TRUE(writer.execute("PRAGMA wal_checkpoint(TRUNCATE)").ok()); }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(File, SqlitePiecesTest, ::testing::Values(Backend::kSqlite), testsupport::backendParamName);

// An SQLite table read through the SQLite library beside the driver: every kind of value as the
// driver gives it, a writer's lock waited for as the data source says and then refused with
// SQLite's text, and a read snapshot that holds for those reads.
class SqliteFileReadTest : public testsupport::DatabaseTest {
 protected:
  // A data source on the fixture's file whose entry sets Timeout to `timeout` ("" for none).
  std::string dataSourceWithTimeout(const std::string& name, const std::string& timeout) {
    testsupport::IniEntries entries;
    for (const auto& entry : db_->ramanEntries())
      if (entry.first != "Timeout") entries.push_back(entry);
    if (!timeout.empty()) entries.push_back({"Timeout", timeout});
    db_->addDataSource(name, entries);
    return "DSN=" + name;
  }
};

TEST_P(SqliteFileReadTest, GivesEveryKindOfValueAsTheDriverGivesIt) {
  Connection& c = db_->connection();
  ASSERT_TRUE(c.execute("insert into data (ID, \"Project ID\", Name, Temperature_sample, Note, Raman) values "
                        "('blob', -42, x'00414243ff', 0.1, NULL, 'text \xB5')").ok());
  ASSERT_TRUE(c.execute("insert into data (ID, \"Project ID\", Name, Temperature_sample, Note, Raman) values "
                        "('numbers', 12345678901234, 1e300, 1.0 / 3, 100.0, 2.5e-10)").ok());
  // A text holding a NUL byte: the driver hands it over up to the NUL.
  ASSERT_TRUE(c.execute("insert into data (ID, Raman) values ('nul', cast(x'31093200333334' as text))").ok());
  const std::string sql = "select ID, \"Project ID\", Name, Temperature_sample, Note, Raman from data";
  Result plain, beside;
  ASSERT_TRUE(c.query(sql, {}, &plain).ok());
  const Rows driver = readAll(plain, 6);
  ASSERT_TRUE(c.readTable(sql, &beside).ok());
  EXPECT_EQ(beside.columnName(1), "Project ID");
  const Rows rows = readAll(beside, 6);
  EXPECT_TRUE(beside.status().ok()) << beside.status().toString();
  EXPECT_EQ(rows, driver);
  // As SQLite writes numbers and the driver writes blobs.
  const Rows expected = {{"blob", "-42", "X'00414243FF'", "0.1", "<null>", "text \xB5"},
                         {"numbers", "12345678901234", "1.0e+300", "0.333333333333333", "100.0", "2.5e-10"},
                         {"nul", "<null>", "<null>", "<null>", "<null>", "1\t2"}};
  EXPECT_EQ(rows, expected);
}

TEST_P(SqliteFileReadTest, WaitsForAWritersLockAsTheDataSourceSaysThenFailsWithSqlitesText) {
  struct Case {
    const char* timeout;  // the entry's, in milliseconds
    int queryTimeout;     // seconds, used where the entry sets none
    int atLeastMs, underMs;
  };
  int n = 0;
  for (const Case& k : {Case{"300", 30, 250, 5000}, Case{"", 1, 900, 10000}}) {
    SCOPED_TRACE(std::string("Timeout=") + k.timeout);
    Connection reader, writer;
    ASSERT_TRUE(reader.open(dataSourceWithTimeout("locked" + std::to_string(n++), k.timeout)).ok());
    ASSERT_TRUE(reader.setQueryTimeout(k.queryTimeout).ok());
    ASSERT_TRUE(writer.open(db_->connectString()).ok());
    ASSERT_TRUE(writer.execute("BEGIN EXCLUSIVE").ok());
    Result r;
    const auto start = std::chrono::steady_clock::now();
    platform::Status s = reader.readTable("select ID from data", &r);
    if (s.ok()) {
      EXPECT_FALSE(r.next());
      s = r.status();
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_NE(s.message().find("database is locked"), std::string::npos) << s.toString();
    EXPECT_GE(waited, std::chrono::milliseconds(k.atLeastMs));
    EXPECT_LT(waited, std::chrono::milliseconds(k.underMs));
    // Once the writer is done, the same connection reads again.
    ASSERT_TRUE(writer.execute("COMMIT").ok());
    ASSERT_TRUE(reader.readTable("select count(*) from data", &r).ok());
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.text(0), "0");
  }
}

TEST_P(SqliteFileReadTest, ASnapshotHoldsForTheReadsBesideTheDriver) {
  Connection& c = db_->connection();
  Result mode;
  ASSERT_TRUE(c.query("PRAGMA journal_mode = WAL", {}, &mode).ok());
  ASSERT_TRUE(mode.next());
  ASSERT_EQ(mode.text(0), "wal");
  mode.close();
  ASSERT_TRUE(c.execute("insert into data (ID) values ('before')").ok());
  Connection reader, writer;
  ASSERT_TRUE(reader.open(db_->connectString()).ok());
  ASSERT_TRUE(writer.open(db_->connectString()).ok());
  std::int64_t counter = 0, again = 0;
  ASSERT_TRUE(reader.beginReadSnapshot(&counter).ok());
  ASSERT_TRUE(writer.execute("insert into data (ID) values ('after')").ok());
  Result r;
  ASSERT_TRUE(reader.readTable("select ID from data", &r).ok());
  EXPECT_EQ(readAll(r, 1), Rows{{"before"}});
  ASSERT_TRUE(reader.changeCounter(&again).ok());
  EXPECT_EQ(again, counter) << "the snapshot's counter";
  ASSERT_TRUE(reader.endReadSnapshot().ok());
  ASSERT_TRUE(reader.changeCounter(&again).ok());
  EXPECT_NE(again, counter) << "the other connection's commit, seen once the snapshot ended";
  ASSERT_TRUE(reader.readTable("select ID from data", &r).ok());
  EXPECT_EQ(readAll(r, 1), (Rows{{"before"}, {"after"}}));
}

INSTANTIATE_TEST_SUITE_P(File, SqliteFileReadTest, ::testing::Values(Backend::kSqlite), testsupport::backendParamName);

// A server that sends nothing: another client holds the table locked for writing, so the read
// waits at the server and no byte comes.
class StalledServerTest : public testsupport::DatabaseTest {};

TEST_P(StalledServerTest, EndsTheReadAfterTheLimitWithTheLibrarysText) {
  DataRow row;
  row.id = "W1";
  ASSERT_TRUE(db_->insertRow(row).ok());
  Connection locker;
  ASSERT_TRUE(locker.open(db_->connectString()).ok());
  ASSERT_TRUE(locker.execute("lock tables data write").ok());

  Connection& c = db_->connection();
  ASSERT_TRUE(c.setQueryTimeout(1).ok());
  Result r;
  const auto start = std::chrono::steady_clock::now();
  platform::Status s = c.readTable("select ID, Raman from data", &r);
  if (s.ok()) {
    EXPECT_FALSE(r.next());
    s = r.status();
  }
  const auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.message().find("Lost connection"), std::string::npos) << s.toString();
  EXPECT_GE(waited, std::chrono::milliseconds(900));
  EXPECT_LT(waited, std::chrono::seconds(10));
  ASSERT_TRUE(locker.execute("unlock tables").ok());
  // The ODBC connection is not harmed.
  EXPECT_EQ(db_->countRows(), 1);
}

INSTANTIATE_TEST_SUITE_P(Server, StalledServerTest, ::testing::Values(Backend::kMariaDb),
                         testsupport::backendParamName);

// The login beside ODBC takes the entry's TLS as the driver does: asked for, it is encrypted, or it
// is refused with a message that says so; never made in the clear.
class ServerTlsTest : public testsupport::DatabaseTest {};

TEST_P(ServerTlsTest, TakesTheEntrysTlsKeysAndTheStringsOverThem) {
  testsupport::IniEntries entries = db_->ramanEntries();
  entries.push_back({"SSLCA", "/etc/lab/ca.pem"});
  entries.push_back({"SSLCERT", "/etc/lab/client.pem"});
  entries.push_back({"SSLKEY", "/etc/lab/client.key"});
  entries.push_back({"SSLVERIFY", "1"});
  entries.push_back({"SSLFP", "ab:cd"});
  entries.push_back({"TLSVERSION", "6"});
  db_->addDataSource("tls", entries);
  const platform::ServerLogin login = platform::serverLoginFor("DSN=tls;UID=root;SSLKEY=/home/me/own.key");
  EXPECT_EQ(login.tls.ca, "/etc/lab/ca.pem");
  EXPECT_EQ(login.tls.cert, "/etc/lab/client.pem");
  EXPECT_EQ(login.tls.key, "/home/me/own.key");
  EXPECT_TRUE(login.tls.verifyServer);
  EXPECT_FALSE(login.tls.force);
  EXPECT_EQ(login.tls.peerFingerprint, "ab:cd");
  EXPECT_EQ(login.tls.versions, "6");
  EXPECT_TRUE(login.tls.asked());
  // The fixture's own entry asks for none.
  EXPECT_FALSE(platform::serverLoginFor(db_->connectString()).tls.asked());
  EXPECT_FALSE(platform::serverLoginFor("DSN=tls;SSLVERIFY=0;FORCETLS=0;SSLCA=;SSLCERT=;SSLKEY=;SSLFP=;TLSVERSION=")
                   .tls.asked());
}

TEST_P(ServerTlsTest, ALoginAskedForTlsIsEncryptedOrRefused) {
  const std::vector<std::vector<std::string>> haveSsl = db_->readRows("show variables like 'have_ssl'");
  ASSERT_EQ(haveSsl.size(), 1u);
  const bool serverOffersTls = haveSsl[0].at(1) == "YES";
  platform::ServerLogin login = platform::serverLoginFor(db_->connectString());
  login.tls.force = true;
  std::unique_ptr<platform::ServerStream> stream;
  const platform::Status s =
      platform::ServerStream::open(login, 5, "show session status like 'Ssl_cipher'", &stream);
  if (!serverOffersTls) {
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.message().find("asks for TLS"), std::string::npos) << s.toString();
    EXPECT_EQ(stream, nullptr);
    return;
  }
  ASSERT_TRUE(s.ok()) << s.toString();
  ASSERT_TRUE(stream->next());
  EXPECT_FALSE(stream->field(1).empty());
}

INSTANTIATE_TEST_SUITE_P(Server, ServerTlsTest, ::testing::Values(Backend::kMariaDb), testsupport::backendParamName);

TEST(ConnectStringKeys, ReadsBracedValuesAndKeepsTheFirstOfAKey) {
  const auto keys = platform::connectStringKeys("DSN=raman;uid=root;PWD={a;b}}c};server=h;PWD=x");
  EXPECT_EQ(keys.at("DSN"), "raman");
  EXPECT_EQ(keys.at("UID"), "root");
  EXPECT_EQ(keys.at("PWD"), "a;b}c");
  EXPECT_EQ(keys.at("SERVER"), "h");
  EXPECT_EQ(keys.size(), 4u);
}

}  // namespace
