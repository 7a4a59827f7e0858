// A cache's version across a restart of the MariaDB server, which forgets when it last changed
// the table: the server's digest of the rows decides then, so an unchanged library keeps its
// caches and one changed before the restart does not.

#include <gtest/gtest.h>

#include <memory>

#include "identification/library_version.h"
#include "private_mariadb.h"
#include "tests/support/test_database.h"

namespace {

using identification::LibraryVersion;
using testsupport::Backend;

// Checks a sealed library version against a private MariaDB server that the fixture can stop and
// start. The server is started before the base fixture sets up and outlives its tear-down, and the
// table gets three rows. The test seals a version, restarts the server, which also reopens the
// connection, and then asks whether that version is still current.
class ServerRestartVersionTest : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    if (!faults::PrivateMariaDb::installed()) GTEST_SKIP() << "no MariaDB server (mariadbd) on this machine";
    server_ = std::make_unique<faults::PrivateMariaDb>();
    ASSERT_TRUE(server_->running()) << server_->error();
    DatabaseTest::SetUp();
    // The base set-up can return without a database, and the inserts below need one.
    if (!db_) return;
    for (int k = 1; k <= 3; ++k) {
      testsupport::DataRow row;
      row.id = "W1-" + std::to_string(k);
      row.raman = testsupport::spectrumText(30, k);
      ASSERT_TRUE(db_->insertRow(row).ok());
    }
  }
  void TearDown() override {
    // The base goes first, since its database lives on the server that the next line destroys.
    DatabaseTest::TearDown();
    server_.reset();
  }
  testsupport::TestDatabase::Options options() const override {
    testsupport::TestDatabase::Options o;
    // Reads server_, so SetUp has to create the server before anything asks for the options.
    o.mariaDbPort = server_->port();
    return o;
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
  void restart() {
    server_->stop();
    ASSERT_TRUE(server_->restart());
    ASSERT_TRUE(db_->connection().open(db_->connectString()).ok());
  }

  std::unique_ptr<faults::PrivateMariaDb> server_;
};

TEST_P(ServerRestartVersionTest, TheServersDigestTellsAfterARestart) {
  LibraryVersion version = seal();
  EXPECT_FALSE(version.marker.empty()) << "the server vouches for its marker while it runs";
  restart();
  bool current = false, refreshed = false;
  ASSERT_TRUE(identification::stillCurrent(db_->connection(), &version, &current, &refreshed).ok());
  EXPECT_TRUE(current) << "unchanged across the restart";
  EXPECT_TRUE(refreshed) << "the marker from before the restart is dropped";
  EXPECT_TRUE(version.marker.empty()) << "no update since the restart: nothing to vouch for";

  // The check above left the marker empty, so the second half starts from a new seal.
  version = seal();
  // Rewrites the row SetUp inserted for k = 2, after the seal and before the stop: there are still
  // three rows, and only the contents differ.
  ASSERT_TRUE(db_->connection().execute("update data set Raman = '1\t2' where ID = 'W1-2'").ok());
  restart();
  ASSERT_TRUE(identification::stillCurrent(db_->connection(), &version, &current, &refreshed).ok());
  EXPECT_FALSE(current) << "changed before the restart";
}

INSTANTIATE_TEST_SUITE_P(PrivateServer, ServerRestartVersionTest, ::testing::Values(Backend::kMariaDb),
                         testsupport::backendParamName);

}  // namespace
