// The open-set library kept between identifications ("SVM", "Correlation") under every kind of
// change of the table: a row added or removed, a Raman, Name or ID value edited, by this process
// (its own connection) or by another program (the back end's command-line client), the table
// dropped and made again, and (SQLite) the database file replaced. Each time the library is
// trained again, by the process that held it and by a new one reading the cache file; unchanged,
// the one in memory or in the cache file answers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "identification/held_open_set_library.h"
#include "tests/support/test_database.h"

namespace {

namespace fs = std::filesystem;
using identification::HeldOpenSetLibrary;
using identification::LibraryOrigin;
using testsupport::Backend;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
std::string signalText(int k) { return fileText(fs::path("data/rm_signal") / (std::to_string(k) + ".txt")); }

class OpenSetChangeTest : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    if (!db_) return;
    insertLibrary();
  }
  void insertLibrary() {
    for (int k = 1; k <= 12; ++k) insert("S" + std::to_string(k), "type " + std::to_string(k % 3), signalText(k));
  }
  void insert(const std::string& id, const std::string& name, const std::string& raman) {
    testsupport::DataRow row;
    row.id = id;
    row.name = name;
    row.raman = raman;
    ASSERT_TRUE(db_->insertRow(row).ok());
  }
  LibraryOrigin ensure(HeldOpenSetLibrary& held) {
    const celvane::Status s = held.ensure(db_->connection());
    EXPECT_TRUE(s.ok()) << s.message();
    return held.lastSource();
  }
  // The IDs of the library's training rows, in its order.
  static std::vector<std::string> ids(const HeldOpenSetLibrary& held) {
    std::vector<std::string> out;
    for (const auto& row : held.library().rows()) out.push_back(row.id);
    return out;
  }
};

TEST_P(OpenSetChangeTest, EveryChangeOfTheTableTrainsAgainAndNothingElseDoes) {
  HeldOpenSetLibrary held;
  EXPECT_EQ(ensure(held), LibraryOrigin::kTrained);
  EXPECT_EQ(ensure(held), LibraryOrigin::kMemory);
  {
    HeldOpenSetLibrary restarted;
    EXPECT_EQ(ensure(restarted), LibraryOrigin::kCacheFile);
    EXPECT_EQ(ids(restarted), ids(held));
  }
  auto own = [&](const std::string& sql) { return [&, sql] { ASSERT_TRUE(db_->connection().execute(sql).ok()) << sql; }; };
  auto other = [&](const std::string& sql) { return [&, sql] { ASSERT_TRUE(db_->clientQuery(sql)) << sql; }; };
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"a row added here", [&] { insert("S13", "type 1", signalText(13)); }},
      {"a row added elsewhere", other("insert into data (ID, Name, Raman) select 'S14', Name, Raman from data where ID = 'S2'")},
      {"a row removed here", own("delete from data where ID = 'S3'")},
      {"a row removed elsewhere", other("delete from data where ID = 'S4'")},
      // The last intensity's decimals cut off: 1578.6 becomes 1578.
      {"a Raman value edited here", own("update data set Raman = substr(Raman, 1, length(Raman) - 4) where ID = 'S5'")},
      {"a Raman value edited elsewhere", other("update data set Raman = substr(Raman, 1, length(Raman) - 4) where ID = 'S8'")},
      {"a Name edited here", own("update data set Name = 'type 0' where ID = 'S2'")},
      {"a Name edited elsewhere", other("update data set Name = 'type 2' where ID = 'S9'")},
      {"an ID edited here", own("update data set ID = 'S10b' where ID = 'S10'")},
      {"an ID edited elsewhere", other("update data set ID = 'S11b' where ID = 'S11'")},
      // Made again with the same rows the library would still be current; one is left out.
      {"the table dropped and made again", [&] {
         ASSERT_TRUE(db_->clientQuery("create table kept as select * from data where ID <> 'S12'"));
         ASSERT_TRUE(db_->clientQuery("drop table data"));
         ASSERT_TRUE(db_->createDataTable().ok());
         ASSERT_TRUE(db_->clientQuery("insert into data select * from kept"));
         ASSERT_TRUE(db_->clientQuery("drop table kept"));
       }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    const std::vector<std::string> before = ids(held);
    change();
    EXPECT_EQ(ensure(held), LibraryOrigin::kTrained);
    EXPECT_EQ(ensure(held), LibraryOrigin::kMemory);
    HeldOpenSetLibrary restarted;
    EXPECT_EQ(ensure(restarted), LibraryOrigin::kCacheFile) << "the cache file holds the new library";
    EXPECT_EQ(ids(restarted), ids(held));
  }
  // What the changes left: S3, S4 and S12 gone, S10 and S11 renamed, S13 and S14 added.
  std::vector<std::string> now = ids(held);
  std::sort(now.begin(), now.end());
  EXPECT_EQ(now, (std::vector<std::string>{"S1", "S10b", "S11b", "S13", "S14", "S2", "S5", "S6", "S7", "S8", "S9"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, OpenSetChangeTest, testsupport::allBackends(), testsupport::backendParamName);

class OpenSetFileReplacedTest : public OpenSetChangeTest {};

TEST_P(OpenSetFileReplacedTest, AnotherDatabaseFileUnderTheSameNameTrainsAgain) {
  const fs::path file = fs::path(db_->folder()) / "raman.db";
  fs::copy_file(file, fs::path(db_->folder()) / "other.db");
  ASSERT_TRUE(db_->clientQuery("update data set Name = 'type 1' where ID = 'S5'"));
  HeldOpenSetLibrary held;
  EXPECT_EQ(ensure(held), LibraryOrigin::kTrained);
  // The file from before the change comes back under the database's name.
  fs::rename(fs::path(db_->folder()) / "other.db", file);
  ASSERT_TRUE(db_->connection().open(db_->connectString()).ok());
  EXPECT_EQ(ensure(held), LibraryOrigin::kTrained);
  HeldOpenSetLibrary restarted;
  EXPECT_EQ(ensure(restarted), LibraryOrigin::kCacheFile);
}

INSTANTIATE_TEST_SUITE_P(File, OpenSetFileReplacedTest, ::testing::Values(Backend::kSqlite), testsupport::backendParamName);

}  // namespace
