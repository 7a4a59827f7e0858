// Statements with bound parameters: every kind of value, texts that would break a spliced
// statement, non-ASCII names, long spectrum texts, row counts and the driver's error text.

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/odbc/odbc.h"
#include "tests/support/test_database.h"

namespace {

using platform::Result;
using platform::Status;
using platform::Value;
using testsupport::DataRow;

// Gives two uppercase hex digits per byte, the form SQL's hex() returns, so the two strings can be
// compared directly: "µ" is the bytes C2 B5 and becomes "C2B5".
std::string hexOf(const std::string& bytes) {
  std::string hex;
  char two[3];
  // The bytes are taken as unsigned: a negative char would be widened to FFFFFFB5 for B5, and the
  // three-byte buffer would keep only "FF".
  for (unsigned char b : bytes) {
    std::snprintf(two, sizeof two, "%02X", b);
    hex += two;
  }
  return hex;
}

// The table's columns in order, as created by database/sql/data-table.sql.
const char* const kColumns[26] = {
    "ID",        "Project ID", "Name",          "Temperature_sample", "Coordinate",
    "Image",     "Rpath",      "Date",          "Humidity",           "Raman",
    "Operator",  "Medium",     "Shaking",       "Incubation time",    "OD",
    "Note",      "Slide",      "Power",         "Temperature",        "Note_instrument",
    "Laser",     "Filter",     "Grating",       "Objective",          "Acquisition time",
    "Wavelength"};

class StatementTest : public testsupport::DatabaseTest {};

TEST_P(StatementTest, InsertsTwentySixValuesAndReadsThemBack) {
  DataRow row;
  row.id = "W7-12";
  row.projectId = 7;
  row.name = "O'Brien's µ-Zelle Δλ 細胞";
  row.rpath = "C:\\Spectrum\\13-5-7.txt";
  row.raman = testsupport::spectrumText(2500, 3);  // about 40 KB
  row.acquisitionTime = 2.5;
  // Keeps the test honest if the generator changes: a shorter text would no longer exercise a long
  // parameter.
  ASSERT_GT(row.raman.size(), 40000u);
  ASSERT_TRUE(db_->insertRow(row).ok());

  auto rows = db_->readRows("select * from data");
  ASSERT_EQ(rows.size(), 1u);
  const std::vector<std::string>& r = rows[0];
  ASSERT_EQ(r.size(), 26u);
  EXPECT_EQ(r[0], "W7-12");
  EXPECT_EQ(r[1], "7");
  EXPECT_EQ(r[2], row.name);
  // Reals are compared as numbers, since "0" and "0.0" are equally good texts for the same value.
  EXPECT_DOUBLE_EQ(std::atof(r[3].c_str()), 0.0);
  EXPECT_EQ(r[4], " ");
  EXPECT_EQ(r[6], row.rpath);
  EXPECT_EQ(r[8], "0");
  EXPECT_EQ(r[9], row.raman);
  // These columns, like Coordinate above, come back as the single space DataRow holds by default.
  // Image (5), Date (7) and Temperature (18) are not compared in this test.
  for (int c : {10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21, 23}) EXPECT_EQ(r[c], " ") << c;
  EXPECT_EQ(r[22], "0");
  EXPECT_DOUBLE_EQ(std::atof(r[24].c_str()), 2.5);
  EXPECT_EQ(r[25], "532");

  // The stored bytes, seen past ODBC by the back end's own client, are the UTF-8 text itself.
  auto stored = db_->clientQuery("select hex(Name), length(Raman) from data");
  ASSERT_TRUE(stored);
  ASSERT_EQ(stored->size(), 1u);
  // The client's line has its columns separated by a tab. SQLite's length() counts characters and
  // MariaDB's counts bytes, so the size matches on both only while the spectrum text has one byte
  // per character.
  EXPECT_EQ((*stored)[0], hexOf(row.name) + "\t" + std::to_string(row.raman.size()));
}

// Checks the driver's names and data_table::columns() against the same separate list, so a column
// renamed or moved in just one of the three places fails here.
TEST_P(StatementTest, ResultNamesTheTablesColumnsAsTheLayoutDoes) {
  Result r;
  ASSERT_TRUE(db_->connection().query("select * from data", {}, &r).ok());
  ASSERT_EQ(r.columnCount(), 26);
  ASSERT_EQ(data_table::columns().size(), 26u);
  for (int c = 0; c < 26; ++c) {
    EXPECT_EQ(r.columnName(c), kColumns[c]);
    EXPECT_EQ(data_table::columns()[static_cast<std::size_t>(c)].name, kColumns[c]);
  }
  // The last valid index is 25; one past it gives an empty name.
  EXPECT_EQ(r.columnName(26), "");
}

TEST_P(StatementTest, TextsReachTheTableExactlyAsTyped) {
  // The last name holds the bytes B5, E9 and FF, which are not valid UTF-8, so a conversion on the
  // way in or out would show.
  const std::string names[] = {"O'Brien", "x'); drop table data; --", "a\"b`c\\d",
                               "Zelle µ Δλ 細胞 🧫", " ", "Latin-1 \xB5m \xE9\xFF"};
  for (const std::string& name : names) {
    DataRow row;
    row.name = name;
    ASSERT_TRUE(db_->insertRow(row).ok()) << name;
  }
  // Lookups start once all the names are stored, so each must pick its one row out of six. A name
  // added here has to differ from the others under the column's own comparison, or the count of
  // one fails.
  for (const std::string& name : names) {
    auto rows = db_->readRows("select Name from data where Name = ?", {name});
    ASSERT_EQ(rows.size(), 1u) << name;
    EXPECT_EQ(rows[0][0], name);
  }
  // One row per entry of names; the number has to follow the array.
  EXPECT_EQ(db_->countRows(), 6);
}

TEST_P(StatementTest, TellsTheLargestStatementTheDataSourceTakes) {
  // MariaDB says it (max_allowed_packet, asked here through its own client); SQLite sets none.
  std::size_t expected = 0;
  if (GetParam() == testsupport::Backend::kMariaDb) {
    const auto packet = db_->clientQuery("select @@max_allowed_packet");
    ASSERT_TRUE(packet && packet->size() == 1u);
    expected = std::stoul((*packet)[0]);
    EXPECT_GT(expected, 0u);
  }
  EXPECT_EQ(db_->connection().properties().maxStatementBytes, expected);
  platform::Connection closed;
  EXPECT_EQ(closed.properties().maxStatementBytes, 0u);
}

TEST_P(StatementTest, BindsNullIntegerAndReal) {
  auto& c = db_->connection();
  // Raman and the other columns left out of the list get the table's default.
  const std::string insert = "insert into data (" + c.quoteIdentifier("ID") + ", " +
                             c.quoteIdentifier("Project ID") + ", " +
                             c.quoteIdentifier("Temperature_sample") + ", Name) values (?, ?, ?, ?)";
  ASSERT_TRUE(c.execute(insert, {"n1", -42, 2.5, nullptr}).ok());
  // A default Value() binds NULL just as nullptr does. 2147483647 is the largest signed 32-bit
  // integer, and -0.125, like 2.5 above, is exact in binary, so no rounding blurs the comparison.
  ASSERT_TRUE(c.execute(insert, {"n2", 2147483647LL, -0.125, Value()}).ok());

  Result r;
  ASSERT_TRUE(c.query("select ID, " + c.quoteIdentifier("Project ID") +
                          ", Temperature_sample, Name, Raman from data order by ID",
                      {}, &r)
                  .ok());
  ASSERT_TRUE(r.next());
  EXPECT_EQ(r.text(1), "-42");
  EXPECT_DOUBLE_EQ(std::atof(r.text(2).c_str()), 2.5);
  EXPECT_TRUE(r.isNull(3));
  // NULL reads as an empty text, so isNull() is what tells it from a stored empty string.
  EXPECT_EQ(r.text(3), "");
  EXPECT_TRUE(r.isNull(4));  // a column the insert did not name
  EXPECT_FALSE(r.isNull(0));
  ASSERT_TRUE(r.next());
  EXPECT_EQ(r.text(1), "2147483647");
  EXPECT_DOUBLE_EQ(std::atof(r.text(2).c_str()), -0.125);
  EXPECT_FALSE(r.next());
  // next() returns false both at the end and on an error; the status tells which it was.
  EXPECT_TRUE(r.status().ok()) << r.status().toString();
}

TEST_P(StatementTest, ReportsRowsAffected) {
  // W1-2 is inserted twice on purpose: ID does not have to be unique, and one delete then affects
  // two rows.
  for (const char* id : {"W1-1", "W1-2", "W1-2"}) {
    DataRow row;
    row.id = id;
    ASSERT_TRUE(db_->insertRow(row).ok());
  }
  // Starts at a value no delete reports, so a count that was never written cannot pass for a
  // result.
  std::int64_t count = -7;
  auto& c = db_->connection();
  ASSERT_TRUE(c.execute("delete from data where ID = ?", {"W1-2"}, &count).ok());
  EXPECT_EQ(count, 2);
  ASSERT_TRUE(c.execute("delete from data where ID = ?", {"W1-2"}, &count).ok());
  // Matching no row is a success with a count of 0, not an error.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(db_->countRows(), 1);
}

TEST_P(StatementTest, FailedStatementCarriesTheDriversText) {
  auto& c = db_->connection();
  Status s = c.execute("insert into nosuchtable values (?)", {1});
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message().find("nosuchtable"), std::string::npos) << s.toString();
  EXPECT_EQ(s.sqlState().size(), 5u);
  EXPECT_FALSE(s.connectionLost()) << "the connection is fine after a refused statement";
  EXPECT_TRUE(c.execute("select 1").ok());

  // The editor's ten-value insert into the 26-column table is refused, not half-done.
  s = c.execute("insert into data values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {1, "n", 2, " ", " ", " ", " ", 2, 1, "r"});
  EXPECT_FALSE(s.ok());
  EXPECT_FALSE(s.message().empty());
  // The table starts empty in this test, so any row found here would come from the refused insert.
  EXPECT_EQ(db_->countRows(), 0);

  Result r;
  s = c.query("select nosuchcolumn from data", {}, &r);
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message().find("nosuchcolumn"), std::string::npos) << s.toString();
  // A failed query leaves the result without rows to step through.
  EXPECT_FALSE(r.next());
}

// Runs each test above once per back end, with GetParam() telling which one.
INSTANTIATE_TEST_SUITE_P(Backends, StatementTest, testsupport::allBackends(),
                         testsupport::backendParamName);

}  // namespace
