// The stored spectra as the identification streams them: every row once, in query order, its
// intensities and its own fields, with one reader or with several reading stripes of the table,
// and a reading that can be left before the rows end.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "identification/stored_spectra.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::Backend;
using testsupport::DataRow;

constexpr int kSeveral = 3;
constexpr const char* kDeleteId = "delete from data where ID = ?";

class StoredSpectraTest : public testsupport::DatabaseTest {
 protected:
  // Row k: ID "Sk", its own name and paths, and a spectrum text of 1581 lines (about 14 KB, so
  // that the table is as dense in spectra as a recorded one) whose first intensity is 1000 + k
  // and whose others are 7.
  void insertRows(int count) {
    std::string rest;
    for (int line = 1; line < 1581; ++line) rest += "100.5\t7\r\n";
    for (int k = 0; k < count; ++k) {
      DataRow row;
      row.id = "S" + std::to_string(k);
      row.name = "name " + std::to_string(k);
      row.image = "C:\\Picture\\" + std::to_string(k) + ".bmp";
      row.rpath = "C:\\Spectrum\\" + std::to_string(k) + ".txt";
      row.raman = std::to_string(k) + "\t" + std::to_string(1000 + k) + "\r\n" + rest;
      ASSERT_TRUE(db_->insertRow(row).ok());
    }
  }

  // Reads every row with `readers` readers and checks it against the IDs the command-line
  // client lists for a plain scan of the table, in that order.
  void expectEveryRowInScanOrder(int readers, int expectedReaders) {
    SCOPED_TRACE(std::to_string(readers) + " readers asked for");
    auto order = db_->clientQuery("select ID from data");
    ASSERT_TRUE(order);
    platform::Connection db;
    ASSERT_TRUE(db.open(db_->connectString()).ok());

    identification::StoredSpectra rows;
    ASSERT_TRUE(rows.open(db, readers).ok());
    EXPECT_EQ(rows.readers(), expectedReaders);
    std::vector<double> y(1404, -1.0);
    std::size_t n = 0;
    while (rows.next(y.data())) {
      ASSERT_LT(n, order->size());
      const std::string expectedId = (*order)[n];
      const int k = std::stoi(expectedId.substr(1));
      EXPECT_EQ(y[0], 1000 + k);
      EXPECT_EQ(y[1], 7.0);
      EXPECT_EQ(y[1403], 7.0);
      identification::StoredRecord record = rows.takeRecord();
      EXPECT_EQ(record.id, expectedId);
      EXPECT_EQ(record.name, "name " + std::to_string(k));
      EXPECT_EQ(record.image, "C:\\Picture\\" + std::to_string(k) + ".bmp");
      EXPECT_EQ(record.rpath, "C:\\Spectrum\\" + std::to_string(k) + ".txt");
      EXPECT_EQ(record.raman.substr(0, expectedId.size()), std::to_string(k) + "\t");
      ++n;
    }
    EXPECT_TRUE(rows.status().ok()) << rows.status().toString();
    EXPECT_EQ(n, order->size());
    EXPECT_EQ(rows.rows(), static_cast<int>(order->size()));
  }

  // Several readers where the data source lets them: SQLite.
  int severalWhereTheyCan() const { return GetParam() == Backend::kSqlite ? kSeveral : 1; }
};

TEST_P(StoredSpectraTest, HandsOverEveryRowWithItsOwnFieldsInQueryOrder) {
  // More rows than several readers fetch ahead, so that they have to wait for the caller.
  const int count = static_cast<int>(identification::StoredSpectra::kRowsAhead) * kSeveral + 5;
  insertRows(count);
  expectEveryRowInScanOrder(1, 1);
  expectEveryRowInScanOrder(kSeveral, severalWhereTheyCan());
}

// With row work, each row's abscissae are its own text's, however many axes the rows are on and
// in whatever order they come: more axes than a parser keeps in mind, taken in turn, and axes
// written differently that give the same numbers.
TEST_P(StoredSpectraTest, EveryRowHasTheAbscissaeOfItsOwnText) {
  const auto axisText = [](int axis, int i) {
    char x[32];
    // Axis 12 is axis 0 written with another digit, the same numbers.
    std::snprintf(x, sizeof x, axis == 12 ? "%.3f" : "%.2f", 200.0 + (axis % 12) * 0.5 + 1.25 * i);
    return std::string(x);
  };
  constexpr int kAxes = 13;
  constexpr int kRows = 60;
  for (int k = 0; k < kRows; ++k) {
    DataRow row;
    row.id = "A" + std::to_string(k);
    const int axis = (k * 5) % kAxes;
    for (int i = 0; i < 1410; ++i) row.raman += axisText(axis, i) + "\t" + std::to_string(k + i) + "\r\n";
    ASSERT_TRUE(db_->insertRow(row).ok());
  }
  platform::Connection db;
  ASSERT_TRUE(db.open(db_->connectString()).ok());
  identification::StoredSpectra rows;
  int worked = 0;
  rows.setRowWork([&](const double*, const double*, std::string* out) { *out = "done"; });
  ASSERT_TRUE(rows.open(db).ok());
  int n = 0;
  while (rows.next()) {
    const int k = std::stoi(rows.record().id.substr(1));
    const int axis = (k * 5) % kAxes;
    EXPECT_EQ(rows.rowWork(), "done");
    worked += rows.rowWork() == "done";
    for (int i : {0, 1, 700, 1403}) {
      EXPECT_EQ(rows.abscissae()[i], std::stod(axisText(axis, i))) << "row " << k << ", point " << i;
      EXPECT_EQ(rows.intensities()[i], k + i) << "row " << k << ", point " << i;
    }
    ++n;
  }
  EXPECT_TRUE(rows.status().ok()) << rows.status().toString();
  EXPECT_EQ(n, kRows);
  EXPECT_EQ(worked, kRows);
}

TEST_P(StoredSpectraTest, RowsDeletedHereAndThereLeaveNoGapInTheReading) {
  insertRows(600);
  // The first row (the stripes start at the new smallest rowid), every fifth, and 70 in a row,
  // more than a whole stripe of rowids.
  ASSERT_TRUE(db_->connection().execute("delete from data where ID = 'S0'").ok());
  for (int k = 5; k < 600; k += 5)
    ASSERT_TRUE(db_->connection().execute(kDeleteId, {"S" + std::to_string(k)}).ok());
  for (int k = 200; k < 270; ++k)
    ASSERT_TRUE(db_->connection().execute(kDeleteId, {"S" + std::to_string(k)}).ok());
  expectEveryRowInScanOrder(kSeveral, severalWhereTheyCan());
}

TEST_P(StoredSpectraTest, RowidsTooSparseForStripesAreReadByOneReader) {
  if (GetParam() != Backend::kSqlite) GTEST_SKIP() << "only SQLite has rowids";
  insertRows(200);
  // One row far beyond the others: stripes over the rowids between would be nearly all empty.
  ASSERT_TRUE(db_->connection().execute("update data set rowid = 4000000000000 where ID = 'S7'").ok());
  expectEveryRowInScanOrder(kSeveral, 1);
}

TEST_P(StoredSpectraTest, LeavingEarlyStopsTheReadersAndFreesTheConnection) {
  const int count = static_cast<int>(identification::StoredSpectra::kRowsAhead) * kSeveral * 2;
  insertRows(count);
  platform::Connection db;
  ASSERT_TRUE(db.open(db_->connectString()).ok());
  {
    identification::StoredSpectra rows;
    ASSERT_TRUE(rows.open(db, kSeveral).ok());
    EXPECT_EQ(rows.readers(), severalWhereTheyCan());
    std::vector<double> y(1404);
    ASSERT_TRUE(rows.next(y.data()));
  }
  // The connection takes the next statement at once, and no reader's statement is left open to
  // keep a writer out of the file.
  platform::Result r;
  ASSERT_TRUE(db.query("select count(*) from data", {}, &r).ok());
  ASSERT_TRUE(r.next());
  EXPECT_EQ(r.text(0), std::to_string(count));
  r.close();
  EXPECT_TRUE(db.setQueryTimeout(2).ok());
  EXPECT_TRUE(db.execute("delete from data where ID = 'S1'").ok());
}

// The IDs a reading with `readers` readers hands over, in order, with `hooks` set.
std::vector<std::string> idsRead(const std::string& connectString, int readers,
                                 const identification::StoredSpectra::Hooks& hooks, platform::Status* status,
                                 int* readersAtWork = nullptr) {
  platform::Connection db;
  if (!db.open(connectString).ok()) return {"<cannot open>"};
  identification::StoredSpectra rows;
  rows.setHooks(hooks);
  std::vector<std::string> ids;
  *status = rows.open(db, readers);
  if (readersAtWork) *readersAtWork = rows.readers();
  std::vector<double> y(1404);
  while (rows.next(y.data())) ids.push_back(rows.takeRecord().id);
  if (status->ok()) *status = rows.status();
  return ids;
}

std::vector<std::string> idsS(int from, int to) {
  std::vector<std::string> ids;
  for (int k = from; k < to; ++k) ids.push_back("S" + std::to_string(k));
  return ids;
}

// One transaction moves the only row of its kind from the middle of the table to its end while
// three readers are at work, just before the reader of its stripe gets to it: a reading that
// took each stripe as it found it would miss the row, since its new place lies beyond the
// stripes planned. With WAL the writer is not held off, so the move lands during the reading.
TEST_P(StoredSpectraTest, ARowMovedDuringTheReadingIsReadWhereItWasWhenTheReadingBegan) {
  if (GetParam() != Backend::kSqlite) GTEST_SKIP() << "MariaDB is read by one statement, one state by itself";
  ASSERT_EQ(db_->readRows("PRAGMA journal_mode = WAL"), (std::vector<std::vector<std::string>>{{"wal"}}));
  insertRows(600);
  const auto rowid = db_->clientQuery("select rowid from data where ID = 'S300'");
  ASSERT_TRUE(rowid && rowid->size() == 1u);
  const long long first = std::stoll((*db_->clientQuery("select min(rowid) from data"))[0]);
  const long long stripeOfS300 = (std::stoll((*rowid)[0]) - first) / identification::StoredSpectra::kStripeRowids;

  std::atomic<bool> moved{false};
  identification::StoredSpectra::Hooks hooks;
  hooks.beforeStripe = [&](long long stripe) {
    if (stripe != stripeOfS300 || moved.exchange(true)) return;
    platform::Connection& writer = db_->connection();
    ASSERT_TRUE(writer.execute("BEGIN").ok());
    auto row = db_->readRows("select ID, Name, Image, Rpath, Raman from data where ID = 'S300'");
    ASSERT_EQ(row.size(), 1u);
    ASSERT_TRUE(writer.execute(kDeleteId, {"S300"}).ok());
    DataRow again;
    again.id = row[0][0];
    again.name = row[0][1];
    again.image = row[0][2];
    again.rpath = row[0][3];
    again.raman = row[0][4];
    ASSERT_TRUE(db_->insertRow(again).ok());
    ASSERT_TRUE(writer.execute("COMMIT").ok());
  };
  platform::Status status;
  int readers = 0;
  const std::vector<std::string> ids = idsRead(db_->connectString(), kSeveral, hooks, &status, &readers);
  ASSERT_TRUE(moved) << "the hook never ran";
  EXPECT_EQ(readers, kSeveral);
  EXPECT_TRUE(status.ok()) << status.toString();
  EXPECT_EQ(ids, idsS(0, 600));
  // The move did land in the table meanwhile.
  auto order = db_->clientQuery("select ID from data");
  ASSERT_TRUE(order);
  EXPECT_EQ(order->back(), "S300");
}

// A commit between the readers' starts would give them different states: they start again.
TEST_P(StoredSpectraTest, ReadersStartAgainWhenACommitComesBetweenTheirStarts) {
  if (GetParam() != Backend::kSqlite) GTEST_SKIP() << "MariaDB is read by one reader";
  insertRows(600);
  std::vector<int> attempts;
  identification::StoredSpectra::Hooks hooks;
  hooks.beforeSnapshots = [&](int attempt) {
    attempts.push_back(attempt);
    if (attempt == 0) {
      DataRow late;
      late.id = "late";
      ASSERT_TRUE(db_->insertRow(late).ok());
    }
  };
  platform::Status status;
  int readers = 0;
  std::vector<std::string> ids = idsRead(db_->connectString(), kSeveral, hooks, &status, &readers);
  EXPECT_TRUE(status.ok()) << status.toString();
  EXPECT_EQ(attempts, (std::vector<int>{0, 1}));
  EXPECT_EQ(readers, kSeveral);
  std::vector<std::string> expected = idsS(0, 600);
  expected.push_back("late");
  EXPECT_EQ(ids, expected);
}

TEST_P(StoredSpectraTest, ALibraryChangedAtEveryStartIsSaidToHaveChanged) {
  if (GetParam() != Backend::kSqlite) GTEST_SKIP() << "MariaDB is read by one reader";
  insertRows(600);
  int commits = 0;
  identification::StoredSpectra::Hooks hooks;
  hooks.beforeSnapshots = [&](int) {
    DataRow late;
    late.id = "late" + std::to_string(++commits);
    ASSERT_TRUE(db_->insertRow(late).ok());
  };
  platform::Status status;
  const std::vector<std::string> ids = idsRead(db_->connectString(), kSeveral, hooks, &status);
  EXPECT_EQ(commits, identification::StoredSpectra::kSnapshotAttempts);
  EXPECT_TRUE(ids.empty());
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(status.message().rfind("The library changed during the search", 0), 0u) << status.toString();
  // No reader is left in a snapshot that would hold writers off.
  ASSERT_TRUE(db_->connection().setQueryTimeout(2).ok());
  EXPECT_TRUE(db_->connection().execute(kDeleteId, {"late1"}).ok());
}

TEST_P(StoredSpectraTest, AFailedQueryCarriesTheDataSourcesText) {
  ASSERT_TRUE(db_->connection().execute("drop table data").ok());
  platform::Connection db;
  ASSERT_TRUE(db.open(db_->connectString()).ok());
  identification::StoredSpectra rows;
  platform::Status s = rows.open(db, kSeveral);
  EXPECT_FALSE(s.ok());
  EXPECT_FALSE(s.message().empty());
  std::vector<double> y(1404);
  EXPECT_FALSE(rows.next(y.data()));
  EXPECT_FALSE(rows.status().ok());
}

INSTANTIATE_TEST_SUITE_P(Backends, StoredSpectraTest, testsupport::allBackends(),
                         testsupport::backendParamName);

}  // namespace
