// The stored spectra as the identification streams them: every row once, in query order, its
// intensities and its own fields, and a reader that can be left before the rows end.

#include <gtest/gtest.h>

#include <vector>

#include "identification/stored_spectra.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::DataRow;

class StoredSpectraTest : public testsupport::DatabaseTest {
 protected:
  void insertRows(int count) {
    for (int k = 0; k < count; ++k) {
      DataRow row;
      row.id = "S" + std::to_string(k);
      row.name = "name " + std::to_string(k);
      row.image = "C:\\Picture\\" + std::to_string(k) + ".bmp";
      row.rpath = "C:\\Spectrum\\" + std::to_string(k) + ".txt";
      row.raman = std::to_string(k) + "\t" + std::to_string(1000 + k) + "\r\n";
      ASSERT_TRUE(db_->insertRow(row).ok());
    }
  }
};

TEST_P(StoredSpectraTest, HandsOverEveryRowWithItsOwnFieldsInQueryOrder) {
  // More rows than the reader fetches ahead, so that it has to wait for the caller.
  const int count = static_cast<int>(identification::StoredSpectra::kRowsAhead) * 3 + 5;
  insertRows(count);
  auto order = db_->clientQuery("select ID from data");
  ASSERT_TRUE(order);
  platform::Connection db;
  ASSERT_TRUE(db.open(db_->connectString()).ok());

  identification::StoredSpectra rows;
  ASSERT_TRUE(rows.open(db).ok());
  std::vector<double> y(1404, -1.0);
  int n = 0;
  while (rows.next(y.data())) {
    const std::string expectedId = (*order)[static_cast<std::size_t>(n)];
    const int k = std::stoi(expectedId.substr(1));
    EXPECT_EQ(y[0], 1000 + k);
    EXPECT_EQ(y[1], 0.0);
    identification::StoredRecord record = rows.takeRecord();
    EXPECT_EQ(record.id, expectedId);
    EXPECT_EQ(record.name, "name " + std::to_string(k));
    EXPECT_EQ(record.image, "C:\\Picture\\" + std::to_string(k) + ".bmp");
    EXPECT_EQ(record.rpath, "C:\\Spectrum\\" + std::to_string(k) + ".txt");
    EXPECT_EQ(record.raman.substr(0, expectedId.size() - 1), std::to_string(k));
    ++n;
  }
  EXPECT_TRUE(rows.status().ok()) << rows.status().toString();
  EXPECT_EQ(n, count);
  EXPECT_EQ(rows.rows(), count);
}

TEST_P(StoredSpectraTest, LeavingEarlyStopsTheReaderAndFreesTheConnection) {
  const int count = static_cast<int>(identification::StoredSpectra::kRowsAhead) * 4;
  insertRows(count);
  platform::Connection db;
  ASSERT_TRUE(db.open(db_->connectString()).ok());
  {
    identification::StoredSpectra rows;
    ASSERT_TRUE(rows.open(db).ok());
    std::vector<double> y(1404);
    ASSERT_TRUE(rows.next(y.data()));
  }
  // The connection takes the next statement at once.
  platform::Result r;
  ASSERT_TRUE(db.query("select count(*) from data", {}, &r).ok());
  ASSERT_TRUE(r.next());
  EXPECT_EQ(r.text(0), std::to_string(count));
}

TEST_P(StoredSpectraTest, AFailedQueryCarriesTheDataSourcesText) {
  ASSERT_TRUE(db_->connection().execute("drop table data").ok());
  platform::Connection db;
  ASSERT_TRUE(db.open(db_->connectString()).ok());
  identification::StoredSpectra rows;
  platform::Status s = rows.open(db);
  EXPECT_FALSE(s.ok());
  EXPECT_FALSE(s.message().empty());
  std::vector<double> y(1404);
  EXPECT_FALSE(rows.next(y.data()));
  EXPECT_FALSE(rows.status().ok());
}

INSTANTIATE_TEST_SUITE_P(Backends, StoredSpectraTest, testsupport::allBackends(), testsupport::backendParamName);

}  // namespace
