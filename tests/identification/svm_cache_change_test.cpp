// The "SVM" model cache under changes the workstation itself does not make: another program
// editing a Name or removing a row, and (SQLite) the database file replaced by another. Each time
// the model is trained again rather than answering from the library before; unchanged, the one in
// memory or in the cache file answers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/spectrum_text.h"
#include "identification/svm_method.h"
#include "tests/support/test_database.h"

namespace {

namespace fs = std::filesystem;
using identification::ModelSource;
using testsupport::Backend;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class SvmCacheChangeTest : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    if (!db_) return;
    for (int k = 1; k <= 12; ++k) {
      testsupport::DataRow row;
      row.id = "S" + std::to_string(k);
      row.name = "type " + std::to_string(k % 3);
      row.raman = fileText(fs::path("data/rm_signal") / (std::to_string(k) + ".txt"));
      ASSERT_TRUE(db_->insertRow(row).ok());
    }
    readSpectrumText(fileText("data/rm_signal/4.txt"), nullptr, test_.data());
  }
  ModelSource identifyWith(identification::SvmMethod& method) {
    identification::TestSpectrum test;
    test.intensities = test_;
    const auto result = method.identify(db_->connection(), test, nullptr);
    EXPECT_TRUE(result.ok()) << result.message();
    return method.lastSource();
  }
  std::vector<double> test_ = std::vector<double>(identification::kComparedPoints);
};

TEST_P(SvmCacheChangeTest, AnotherProgramsChangeTrainsAgain) {
  identification::SvmMethod method;
  EXPECT_EQ(identifyWith(method), ModelSource::kTrained);
  EXPECT_EQ(identifyWith(method), ModelSource::kMemory);
  {
    identification::SvmMethod restarted;
    EXPECT_EQ(identifyWith(restarted), ModelSource::kCacheFile);
  }
  for (const char* change : {"update data set Name = 'type 0' where ID = 'S2'", "delete from data where ID = 'S3'"}) {
    SCOPED_TRACE(change);
    ASSERT_TRUE(db_->clientQuery(change));
    EXPECT_EQ(identifyWith(method), ModelSource::kTrained);
    identification::SvmMethod restarted;
    EXPECT_EQ(identifyWith(restarted), ModelSource::kCacheFile) << "the cache file holds the new model";
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, SvmCacheChangeTest, testsupport::allBackends(), testsupport::backendParamName);

class SvmFileReplacedTest : public SvmCacheChangeTest {};

TEST_P(SvmFileReplacedTest, AnotherDatabaseFileUnderTheSameNameTrainsAgain) {
  const fs::path file = fs::path(db_->folder()) / "raman.db";
  fs::copy_file(file, fs::path(db_->folder()) / "other.db");
  ASSERT_TRUE(db_->clientQuery("update data set Name = 'type 1' where ID = 'S5'"));
  identification::SvmMethod method;
  EXPECT_EQ(identifyWith(method), ModelSource::kTrained);
  // The file from before the change comes back under the database's name.
  fs::rename(fs::path(db_->folder()) / "other.db", file);
  ASSERT_TRUE(db_->connection().open(db_->connectString()).ok());
  EXPECT_EQ(identifyWith(method), ModelSource::kTrained);
  identification::SvmMethod restarted;
  EXPECT_EQ(identifyWith(restarted), ModelSource::kCacheFile);
}

INSTANTIATE_TEST_SUITE_P(File, SvmFileReplacedTest, ::testing::Values(Backend::kSqlite), testsupport::backendParamName);

}  // namespace
