// The version a cache is made for, told by the data source without reading the library: every
// kind of change, by this process (ODBC) or another (the data source's command-line client),
// makes it stale; no change leaves it current; a change while the library is read for the cache
// leaves nothing to keep. The server restart is in tests/faults.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "identification/library_version.h"
#include "platform/odbc/table_version.h"
#include "tests/support/test_database.h"

namespace {

namespace fs = std::filesystem;
using identification::LibraryVersion;
using testsupport::Backend;
using testsupport::DataRow;

class LibraryVersionTest : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    if (!db_) return;
    for (int k = 1; k <= 3; ++k) insert("W1-" + std::to_string(k), "cell " + std::to_string(k));
  }
  void insert(const std::string& id, const std::string& name) {
    DataRow row;
    row.id = id;
    row.name = name;
    row.raman = testsupport::spectrumText(30, static_cast<int>(id.size()));
    ASSERT_TRUE(db_->insertRow(row).ok());
  }
  LibraryVersion seal() {
    platform::TableMarker before;
    EXPECT_TRUE(identification::versionBefore(db_->connection(), &before).ok());
    LibraryVersion version;
    bool sealed = false;
    EXPECT_TRUE(identification::sealVersion(db_->connection(), before, &version, &sealed).ok());
    EXPECT_TRUE(sealed);
    return version;
  }
  bool current(LibraryVersion version) {
    bool now = false, refreshed = false;
    const platform::Status s = identification::stillCurrent(db_->connection(), &version, &now, &refreshed);
    EXPECT_TRUE(s.ok()) << s.toString();
    return now;
  }
  // Through this process's connection, or through the client, another process.
  void change(const std::string& sql, bool here) {
    if (here) {
      const platform::Status s = db_->connection().execute(sql);
      ASSERT_TRUE(s.ok()) << sql << ": " << s.toString();
    } else {
      ASSERT_TRUE(db_->clientQuery(sql)) << sql;
    }
  }
  // Each change in turn, the version sealed afresh before each: current until the change, stale
  // after it.
  void expectEachMakesItStale(const std::vector<std::pair<const char*, std::function<void()>>>& changes) {
    for (const auto& [what, make] : changes) {
      SCOPED_TRACE(what);
      const LibraryVersion version = seal();
      EXPECT_TRUE(current(version)) << "nothing changed yet";
      make();
      EXPECT_FALSE(current(version));
    }
  }
};

TEST_P(LibraryVersionTest, RowsAddedOrRemovedHereOrElsewhereMakeItStale) {
  expectEachMakesItStale({
      {"a row added here", [&] { insert("W1-9", "cell 9"); }},
      {"a row added by another program",
       [&] { change("insert into data (ID, Name, Raman) values ('W2-1', 'cell 1', '1\t2')", false); }},
      {"a row removed here", [&] { change("delete from data where ID = 'W2-1'", true); }},
      {"a row removed by another program", [&] { change("delete from data where ID = 'W1-9'", false); }},
  });
}

TEST_P(LibraryVersionTest, EditsAndTheTableMadeAgainMakeItStale) {
  expectEachMakesItStale({
      {"a Raman text edited", [&] { change("update data set Raman = '1\t3' where ID = 'W1-2'", false); }},
      {"a Name edited", [&] { change("update data set Name = 'cell 7' where ID = 'W1-2'", true); }},
      {"an ID edited", [&] { change("update data set ID = 'W1-8' where ID = 'W1-2'", false); }},
      {"the table dropped and made again with other rows",
       [&] {
         change("drop table data", false);
         ASSERT_TRUE(db_->createDataTable().ok());
         insert("W1-1", "cell 1");
       }},
  });
}

TEST_P(LibraryVersionTest, AChangeWhileTheLibraryIsReadLeavesNothingToKeep) {
  platform::TableMarker before;
  ASSERT_TRUE(identification::versionBefore(db_->connection(), &before).ok());
  change("update data set Name = 'moved' where ID = 'W1-1'", false);
  LibraryVersion version;
  bool sealed = true;
  ASSERT_TRUE(identification::sealVersion(db_->connection(), before, &version, &sealed).ok());
  EXPECT_FALSE(sealed);
}

INSTANTIATE_TEST_SUITE_P(Backends, LibraryVersionTest, testsupport::allBackends(), testsupport::backendParamName);

// The server stamps a change with a clock that, in the first milliseconds of a second, may still
// give the second before: an update time of the last second cannot vouch that a change made now
// will move it. Just past the boundary after a change, the marker is not sure yet; two seconds
// on it is.
class ServerTimeMarkerTest : public LibraryVersionTest {};

TEST_P(ServerTimeMarkerTest, AChangeOfTheLastTwoSecondsIsNotVouchedFor) {
  change("update data set Name = 'moved' where ID = 'W1-1'", true);
  platform::TableMarker marker;
  ASSERT_TRUE(platform::readTableMarker(db_->connection(), &marker).ok());
  // Into the next second, a few milliseconds past its start.
  std::this_thread::sleep_for(std::chrono::milliseconds(marker.secondEndsInMs + 5));
  ASSERT_TRUE(platform::readTableMarker(db_->connection(), &marker).ok());
  EXPECT_FALSE(marker.sure) << marker.text;
  EXPECT_TRUE(marker.recent);
  std::this_thread::sleep_for(std::chrono::milliseconds(marker.secondEndsInMs + 1020));
  ASSERT_TRUE(platform::readTableMarker(db_->connection(), &marker).ok());
  EXPECT_TRUE(marker.sure) << marker.text;
}

INSTANTIATE_TEST_SUITE_P(Server, ServerTimeMarkerTest, ::testing::Values(Backend::kMariaDb),
                         testsupport::backendParamName);

// The database file itself: replaced by another file under its name, or overwritten in place,
// and changed while another connection keeps it in write-ahead-log mode.
class SqliteFileVersionTest : public LibraryVersionTest {};

TEST_P(SqliteFileVersionTest, TheFileReplacedOrOverwrittenIsAnotherLibrary) {
  const fs::path file = fs::path(db_->folder()) / "raman.db";
  const fs::path copy = fs::path(db_->folder()) / "copy.db";
  fs::copy_file(file, copy);
  // The copy made first has the same rows and counter; the library then changes and is
  // replaced by the copy, which is not the library the cache was made of.
  change("update data set Name = 'x' where ID = 'W1-3'", true);
  LibraryVersion version = seal();
  fs::copy_file(file, fs::path(db_->folder()) / "changed.db");
  fs::rename(copy, file);
  EXPECT_FALSE(current(version)) << "renamed over";
  version = seal();
  fs::copy_file(fs::path(db_->folder()) / "changed.db", file, fs::copy_options::overwrite_existing);
  EXPECT_FALSE(current(version)) << "overwritten in place";
}

TEST_P(SqliteFileVersionTest, ChangesInWriteAheadLogModeAreSeen) {
  // A connection of SQLite's own library keeps the log open (the ODBC driver's connections let
  // the last program to leave fold it back into the file), so the changes below stay in the log
  // and leave the database file as it was.
  sqlite3* keeper = nullptr;
  ASSERT_EQ(sqlite3_open((fs::path(db_->folder()) / "raman.db").c_str(), &keeper), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(keeper, "pragma journal_mode = wal; select count(*) from data", nullptr, nullptr, nullptr),
            SQLITE_OK);
  const LibraryVersion version = seal();
  EXPECT_TRUE(current(version));
  const auto fileBefore = fs::last_write_time(fs::path(db_->folder()) / "raman.db");
  change("update data set Name = 'in the log' where ID = 'W1-1'", false);
  EXPECT_GT(fs::file_size(fs::path(db_->folder()) / "raman.db-wal"), 0u);
  EXPECT_EQ(fs::last_write_time(fs::path(db_->folder()) / "raman.db"), fileBefore) << "the file is untouched";
  EXPECT_FALSE(current(version));
  const LibraryVersion again = seal();
  EXPECT_TRUE(current(again));
  change("update data set Name = 'again' where ID = 'W1-1'", true);
  EXPECT_FALSE(current(again));
  sqlite3_close(keeper);
}

INSTANTIATE_TEST_SUITE_P(File, SqliteFileVersionTest, ::testing::Values(Backend::kSqlite),
                         testsupport::backendParamName);

}  // namespace
