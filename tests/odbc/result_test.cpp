// Forward-only results: filters and order, empty results, texts of any length, reading in any
// column order, errors while reading, and delimited identifiers on each data source.

#include <gtest/gtest.h>

#include "platform/odbc/odbc.h"
#include "tests/support/test_database.h"

namespace {

using platform::Connection;
using platform::Result;
using platform::Status;
using testsupport::Backend;
using testsupport::DataRow;

class ResultTest : public testsupport::DatabaseTest {
 protected:
  // Rows W1-0 .. W1-<n-1>, acquisition time 1.5 * i, name "cell <i % 3>".
  void insertNumbered(int n) {
    for (int i = 0; i < n; ++i) {
      DataRow row;
      row.id = "W1-" + std::to_string(i);
      row.name = "cell " + std::to_string(i % 3);
      row.acquisitionTime = 1.5 * i;
      row.raman = testsupport::spectrumText(10, i);
      ASSERT_TRUE(db_->insertRow(row).ok());
    }
  }
};

TEST_P(ResultTest, FiltersAndOrdersLikeTheSearch) {
  insertNumbered(10);
  Connection& c = db_->connection();
  const std::string time = c.quoteIdentifier("Acquisition time");
  Result r;
  ASSERT_TRUE(c.query("select * from data where " + time + " <= ? and " + time +
                          " >= ? order by ID desc",
                      {10, 2}, &r)
                  .ok());
  // Times 0, 1.5, 3, ... 13.5: those in [2, 10] are rows 2 to 6.
  std::vector<std::string> ids;
  while (r.next()) ids.push_back(r.text(0));
  EXPECT_TRUE(r.status().ok()) << r.status().toString();
  EXPECT_EQ(ids, (std::vector<std::string>{"W1-6", "W1-5", "W1-4", "W1-3", "W1-2"}));

  ASSERT_TRUE(c.query("select ID from data where Name = ? order by ID", {"cell 1"}, &r).ok());
  ids.clear();
  while (r.next()) ids.push_back(r.text(0));
  EXPECT_EQ(ids, (std::vector<std::string>{"W1-1", "W1-4", "W1-7"}));
}

TEST_P(ResultTest, EmptyResultHasColumnsButNoRows) {
  insertNumbered(3);
  Result r;
  ASSERT_TRUE(db_->connection().query("select * from data where Name = ?", {"none"}, &r).ok());
  EXPECT_EQ(r.columnCount(), 26);
  EXPECT_FALSE(r.next());
  EXPECT_FALSE(r.next());
  EXPECT_TRUE(r.status().ok()) << r.status().toString();
}

TEST_P(ResultTest, ReadsTextsOfAnyLength) {
  // Around the first piece SQLGetData is given (4096 bytes with its NUL), and far past it; a
  // short row after a long one reuses the long one's buffer.
  const size_t lengths[] = {1, 4094, 4095, 4096, 4097, 8191, 65536, 300001, 17, 4095};
  for (size_t i = 0; i < std::size(lengths); ++i) {
    DataRow row;
    row.id = "L" + std::to_string(10 + i);
    row.raman = testsupport::spectrumText(static_cast<int>(lengths[i] / 16 + 1), 1)
                    .substr(0, lengths[i]);
    ASSERT_EQ(row.raman.size(), lengths[i]);
    ASSERT_TRUE(db_->insertRow(row).ok());
  }
  Result r;
  ASSERT_TRUE(db_->connection().query("select ID, Raman from data order by ID", {}, &r).ok());
  for (size_t i = 0; i < std::size(lengths); ++i) {
    ASSERT_TRUE(r.next()) << r.status().toString();
    const std::string expected =
        testsupport::spectrumText(static_cast<int>(lengths[i] / 16 + 1), 1).substr(0, lengths[i]);
    EXPECT_EQ(r.text(1), expected) << "length " << lengths[i];
  }
  EXPECT_FALSE(r.next());
  EXPECT_TRUE(r.status().ok()) << r.status().toString();
}

TEST_P(ResultTest, ColumnsReadInAnyOrderAndMoreThanOnce) {
  insertNumbered(2);
  Result r;
  ASSERT_TRUE(db_->connection().query("select ID, Name, Raman from data order by ID", {}, &r).ok());
  ASSERT_TRUE(r.next());
  const std::string raman = r.text(2);
  EXPECT_EQ(raman, testsupport::spectrumText(10, 0));
  EXPECT_EQ(r.text(0), "W1-0");
  EXPECT_EQ(r.text(2), raman);
  EXPECT_EQ(r.text(1), "cell 0");
  ASSERT_TRUE(r.next());
  EXPECT_EQ(r.text(1), "cell 1");  // a later row starts afresh
  EXPECT_EQ(r.text(0), "W1-1");
  EXPECT_TRUE(r.status().ok()) << r.status().toString();
}

TEST_P(ResultTest, TakenTextsLeaveTheRowAndLaterRowsReadWhole) {
  insertNumbered(3);
  Result r;
  ASSERT_TRUE(db_->connection().query("select Raman, ID from data order by ID", {}, &r).ok());
  for (int row = 0; row < 3; ++row) {
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.takeText(0), testsupport::spectrumText(10, row));
    EXPECT_EQ(r.text(0), "") << "taken once";
    EXPECT_EQ(r.text(1), "W1-" + std::to_string(row));
  }
  EXPECT_TRUE(r.status().ok()) << r.status().toString();
}

TEST_P(ResultTest, SwappedTextsHandBackTheBufferAndReadWholeEveryRow) {
  insertNumbered(4);
  Result r;
  ASSERT_TRUE(db_->connection().query("select Raman, ID from data order by ID", {}, &r).ok());
  std::string raman = "left over from before", id;
  for (int row = 0; row < 4; ++row) {
    ASSERT_TRUE(r.next());
    r.swapText(0, raman);
    EXPECT_EQ(raman, testsupport::spectrumText(10, row));
    EXPECT_EQ(r.text(0), "") << "swapped once";
    r.swapText(1, id);
    EXPECT_EQ(id, "W1-" + std::to_string(row));
  }
  EXPECT_FALSE(r.next());
  EXPECT_TRUE(r.status().ok()) << r.status().toString();
}

TEST_P(ResultTest, MisuseSetsStatusInsteadOfCrashing) {
  insertNumbered(1);
  Result r;
  EXPECT_FALSE(r.next());  // a default Result has no rows
  EXPECT_EQ(r.columnCount(), 0);
  EXPECT_EQ(r.text(0), "");

  ASSERT_TRUE(db_->connection().query("select ID from data", {}, &r).ok());
  EXPECT_EQ(r.text(0), "");  // before the first next()
  EXPECT_FALSE(r.status().ok());

  ASSERT_TRUE(db_->connection().query("select ID from data", {}, &r).ok());
  ASSERT_TRUE(r.next());
  EXPECT_EQ(r.text(1), "");
  EXPECT_NE(r.status().message().find("out of range"), std::string::npos);
  EXPECT_EQ(r.text(0), "W1-0");  // the row is still readable
}

TEST_P(ResultTest, ErrorWhileReadingEndsTheRowsWithTheDriversText) {
  insertNumbered(5);
  Connection& c = db_->connection();
  std::string sql;
  std::string expected;
  if (GetParam() == Backend::kSqlite) {
    // abs() of the smallest integer overflows, on the row where it is evaluated.
    sql = "select ID, case when ID = 'W1-3' then abs(-9223372036854775807 - 1) else 0 end "
          "from data order by rowid";
    expected = "integer overflow";
  } else {
    ASSERT_TRUE(c.execute("create function boom(id varchar(64)) returns int deterministic "
                          "begin if id = 'W1-3' then signal sqlstate '45000' set message_text = "
                          "'no spectrum for W1-3'; end if; return 0; end")
                    .ok());
    sql = "select ID, boom(ID) from data";
    expected = "no spectrum for W1-3";
  }
  Result r;
  Status s = c.query(sql, {}, &r);
  std::vector<std::string> ids;
  while (r.next()) ids.push_back(r.text(0));
  if (GetParam() == Backend::kSqlite) {
    // SQLite steps row by row: the rows before the failing one arrive, then the failure ends
    // the result.
    ASSERT_TRUE(s.ok()) << s.toString();
    EXPECT_EQ(ids, (std::vector<std::string>{"W1-0", "W1-1", "W1-2"}));
    s = r.status();
  } else if (s.ok()) {
    // A driver that reads the whole result at once reports the failure from query() instead.
    EXPECT_LE(ids.size(), 3u);
    s = r.status();
  }
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message().find(expected), std::string::npos) << s.toString();
  EXPECT_FALSE(r.next());

  // The connection is still usable afterwards.
  EXPECT_EQ(db_->countRows(), 5);
}

TEST_P(ResultTest, QuotesIdentifiersWithTheDataSourcesCharacter) {
  Connection& c = db_->connection();
  const bool sqlite = GetParam() == Backend::kSqlite;
  EXPECT_EQ(c.quoteIdentifier("Acquisition time"),
            sqlite ? "\"Acquisition time\"" : "`Acquisition time`");
  EXPECT_EQ(c.quoteIdentifier("Project ID"), sqlite ? "\"Project ID\"" : "`Project ID`");
  EXPECT_EQ(c.quoteIdentifier("a\"b`c"), sqlite ? "\"a\"\"b`c\"" : "`a\"b``c`");

  // Quoted names work in statements, quote characters inside them included.
  const std::string odd = c.quoteIdentifier("a\"b`c d");
  ASSERT_TRUE(c.execute("create table odd (" + odd + " integer)").ok());
  ASSERT_TRUE(c.execute("insert into odd (" + odd + ") values (?)", {5}).ok());
  EXPECT_EQ(db_->readRows("select " + odd + " from odd"),
            (std::vector<std::vector<std::string>>{{"5"}}));
  insertNumbered(2);
  EXPECT_EQ(db_->readRows("select " + c.quoteIdentifier("Incubation time") + " from data").size(),
            2u);

  Connection closed;
  EXPECT_EQ(closed.quoteIdentifier("Acquisition time"), "Acquisition time");
}

INSTANTIATE_TEST_SUITE_P(Backends, ResultTest, testsupport::allBackends(),
                         testsupport::backendParamName);

}  // namespace
