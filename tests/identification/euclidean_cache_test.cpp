// The "Euclidean Distance" search with the cache of parsed spectra, on each data source: the
// first search reads the table and leaves the cache; the next one, the library unchanged, answers
// from the cache with the same row, distance and points; a change of the library sends the
// search back to the table, which makes the cache again.

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/spectrum_text.h"
#include "identification/euclidean_method.h"
#include "identification/library_cache_files.h"
#include "identification/spectra_cache.h"
#include "tests/support/test_database.h"

namespace {

namespace fs = std::filesystem;
using identification::kComparedPoints;
using identification::NearestMatch;
using identification::SpectraCache;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class EuclideanCacheTest : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    if (!db_) return;
    for (int k = 1; k <= 40; ++k) insert("S" + std::to_string(k), k % 60 + 1);
    // A copy of S5's spectrum further down: a tie the first row must win.
    insert("S5 again", 6);
  }
  void insert(const std::string& id, int signal) {
    testsupport::DataRow row;
    row.id = id;
    row.name = "type " + std::to_string(signal % 6);
    row.rpath = "C:\\Spectrum\\" + id + ".txt";
    row.raman = fileText(fs::path("data/rm_signal") / (std::to_string(signal) + ".txt"));
    ASSERT_TRUE(db_->insertRow(row).ok());
  }
  std::string cachePath() const {
    return identification::libraryCachePath(db_->connection().properties(), ".spectra");
  }
  NearestMatch search(const std::vector<double>& test) {
    celvane::Expected<NearestMatch> match = identification::searchNearest(db_->connection(), test.data(), nullptr);
    EXPECT_TRUE(match.ok()) << match.message();
    return match.ok() ? *match : NearestMatch{};
  }
  static std::vector<double> signal(int k, double scale) {
    std::vector<double> y(kComparedPoints);
    readSpectrumText(fileText(fs::path("data/rm_signal") / (std::to_string(k) + ".txt")), nullptr, y.data());
    for (double& v : y) v *= scale;
    return y;
  }
  // Rewrites the cache with the same version and numbers but every Name marked, so that an answer
  // from the cache can be told from one from the table.
  void markTheCachesNames() {
    auto cache = SpectraCache::open(cachePath());
    ASSERT_TRUE(cache.ok()) << cache.message();
    auto writer = SpectraCache::Writer::create(cachePath());
    ASSERT_TRUE(writer.ok());
    std::vector<double> x(kComparedPoints), y(kComparedPoints);
    for (std::size_t r = 0; r < (*cache)->rows(); ++r) {
      identification::StoredRecord record;
      ASSERT_TRUE((*cache)->row(r, &record, x.data(), y.data()).ok());
      record.name += " (cached)";
      (*writer)->add(record, x.data(), y.data());
    }
    ASSERT_TRUE((*writer)->finish((*cache)->version()).ok());
  }
};

void expectSameMatch(const NearestMatch& got, const NearestMatch& expected) {
  EXPECT_EQ(got.found, expected.found);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(got.distance), std::bit_cast<std::uint64_t>(expected.distance));
  EXPECT_EQ(got.uncompared, expected.uncompared);
  EXPECT_EQ(got.record.id, expected.record.id);
  EXPECT_EQ(got.record.image, expected.record.image);
  EXPECT_EQ(got.record.rpath, expected.record.rpath);
  EXPECT_EQ(got.points.x, expected.points.x);
  EXPECT_EQ(got.points.y, expected.points.y);
}

TEST_P(EuclideanCacheTest, ASecondSearchAnswersFromTheCacheAsTheTableDoes) {
  for (const auto& test : {signal(6, 1.0), signal(17, 1.3), std::vector<double>(kComparedPoints, 0.0)}) {
    fs::remove(cachePath());
    const NearestMatch fromTable = search(test);
    ASSERT_TRUE(fs::exists(cachePath())) << "the reading of the table leaves the cache";
    const NearestMatch fromCache = search(test);
    expectSameMatch(fromCache, fromTable);
    EXPECT_EQ(fromCache.record.name, fromTable.record.name);
  }
  // The tie: the first of the two copies of S5.
  EXPECT_EQ(search(signal(6, 1.0)).record.id, "S5");
}

TEST_P(EuclideanCacheTest, TheCacheAnswersOnlyWhileTheLibraryIsUnchanged) {
  const std::vector<double> test = signal(9, 1.0);
  const NearestMatch fromTable = search(test);
  markTheCachesNames();
  EXPECT_EQ(search(test).record.name, fromTable.record.name + " (cached)") << "the cache answers";
  // A row nearer than any: the table is read again, and the cache made again with it.
  insert("nearest", 9);
  ASSERT_TRUE(db_->connection().execute("update data set ID = 'was S8' where ID = 'S8'").ok());
  const NearestMatch changed = search(test);
  EXPECT_EQ(changed.record.id, "was S8");
  EXPECT_EQ(changed.record.name, fromTable.record.name);
  expectSameMatch(search(test), changed);
}

TEST_P(EuclideanCacheTest, ADamagedCacheIsReadAsNone) {
  const std::vector<double> test = signal(3, 1.0);
  const NearestMatch fromTable = search(test);
  std::fstream f(cachePath(), std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(4096 + 10);
  f.write("\x7f\x7f\x7f\x7f", 4);
  f.close();
  expectSameMatch(search(test), fromTable);
  expectSameMatch(search(test), fromTable);
}

INSTANTIATE_TEST_SUITE_P(Backends, EuclideanCacheTest, testsupport::allBackends(), testsupport::backendParamName);

}  // namespace
