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
#include "identification/library_version.h"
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
  bool hasRowKeys() const { return !db_->connection().properties().rowIdColumn.empty(); }
  // Rewrites the cache with the same version, numbers and row keys but every Name marked, so that
  // an answer from the cache can be told from one from the table; with `shiftKeys`, each row keeps
  // the next row's key (the last the first's).
  void markTheCachesNames(bool shiftKeys = false) {
    auto cache = SpectraCache::open(cachePath());
    ASSERT_TRUE(cache.ok()) << cache.message();
    ASSERT_EQ((*cache)->keepsRowKeys(), hasRowKeys());
    auto writer = SpectraCache::Writer::create(cachePath(), hasRowKeys() ? SpectraCache::Drawing::kByRowKey
                                                                        : SpectraCache::Drawing::kFromTail);
    ASSERT_TRUE(writer.ok());
    const std::size_t rows = (*cache)->rows();
    std::vector<double> x(kComparedPoints), y(kComparedPoints);
    for (std::size_t r = 0; r < rows; ++r) {
      identification::StoredRecord record, next;
      ASSERT_TRUE((*cache)->row(r, &record, x.data(), y.data()).ok());
      ASSERT_TRUE((*cache)->row((r + 1) % rows, &next, nullptr, nullptr).ok());
      EXPECT_EQ(record.rowId.empty(), !hasRowKeys());
      record.name += " (cached)";
      if (shiftKeys) record.rowId = next.rowId;
      // A file of tails keeps the rest of the text: the table's, as the reading would give it.
      if (!hasRowKeys()) record.raman = rowText(record.id);
      (*writer)->add(record, x.data(), y.data());
    }
    ASSERT_TRUE((*writer)->finish((*cache)->version()).ok());
  }
  std::string rowText(const std::string& id) {
    platform::Result r;
    EXPECT_TRUE(db_->connection().query("select Raman from data where ID = ?", {id}, &r).ok());
    return r.next() ? r.takeText(0) : std::string();
  }
  void setRowText(const std::string& id, const std::string& raman) {
    ASSERT_TRUE(db_->connection().execute("update data set Raman = ? where ID = ?", {raman, id}).ok());
  }
  // Makes the cache claim the library's present state, as though the change had come after the
  // check of its version: what a search that answers from it then draws is what the check after
  // the drawn record's fetch must guard.
  void claimThePresentState() {
    platform::TableMarker before;
    identification::LibraryVersion version;
    bool sealed = false;
    ASSERT_TRUE(identification::versionBefore(db_->connection(), &before).ok());
    ASSERT_TRUE(identification::sealVersion(db_->connection(), before, &version, &sealed).ok() && sealed);
    auto cache = SpectraCache::open(cachePath());
    ASSERT_TRUE(cache.ok());
    ASSERT_TRUE((*cache)->rewriteVersion(version).ok());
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
  const NearestMatch fromCache = search(test);
  EXPECT_EQ(fromCache.record.name, fromTable.record.name + " (cached)") << "the cache answers";
  EXPECT_EQ(fromCache.points.x, fromTable.points.x) << "and draws the record whole";
  EXPECT_EQ(fromCache.points.y, fromTable.points.y);
  // A row nearer than any: the table is read again, and the cache made again with it.
  insert("nearest", 9);
  ASSERT_TRUE(db_->connection().execute("update data set ID = 'was S8' where ID = 'S8'").ok());
  const NearestMatch changed = search(test);
  EXPECT_EQ(changed.record.id, "was S8");
  EXPECT_EQ(changed.record.name, fromTable.record.name);
  expectSameMatch(search(test), changed);
}

// Where the data source has row keys the cache keeps no texts: the record it names is fetched by
// its key, and drawn only when it is that very row as the cache knew it, the library unchanged.
TEST_P(EuclideanCacheTest, TheRecordNamedIsFetchedByItsRowKeyAndDrawnAsItIsNow) {
  if (!hasRowKeys()) GTEST_SKIP() << "a data source without row keys keeps the texts' tails";
  const std::vector<double> test = signal(9, 1.0);
  const std::string text = rowText("S8");  // signal 9: the nearest
  const std::string firstLine = text.substr(0, text.find("\r\n") + 2);
  std::string lastLine = text.substr(text.rfind("\r\n", text.size() - 3) + 2);
  lastLine.insert(lastLine.find('\t') + 1, "1");
  struct Case {
    const char* what;
    std::string edited;  // S8's text in the table once the cache is made; "" for none
    bool shiftKeys;
    bool fromCache;
  } cases[] = {
      {"a text past its compared points is drawn as the table holds it now", text + lastLine, false, true},
      {"compared points that are no longer the cache's send the search to the table",
       firstLine.substr(0, firstLine.find('\t') + 1) + "1" + text.substr(firstLine.find('\t') + 1), false, false},
      {"a key that finds another row sends the search to the table", "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setRowText("S8", text);
    fs::remove(cachePath());
    search(test);
    markTheCachesNames(c.shiftKeys);
    if (!c.edited.empty()) {
      setRowText("S8", c.edited);
      claimThePresentState();
    }
    const std::string now = rowText("S8");
    const NearestMatch got = search(test);
    EXPECT_EQ(got.record.id, "S8");
    EXPECT_EQ(got.record.name.ends_with(" (cached)"), c.fromCache);
    const SpectrumPoints expected = allStoredPoints(now);
    EXPECT_EQ(got.points.x, expected.x);
    EXPECT_EQ(got.points.y, expected.y);
  }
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
