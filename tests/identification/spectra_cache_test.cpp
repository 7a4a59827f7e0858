// The cache of parsed spectra: the numbers it gives back are the spectrum texts' to the bit, its
// nearest row is the one a comparison with every text names (distance, ties, numbers that are
// not finite), and a damaged, truncated, foreign or oversized file is no cache.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "formats/spectrum_text.h"
#include "identification/nearest_spectrum.h"
#include "identification/spectra_cache.h"

namespace {

namespace fs = std::filesystem;
using identification::CachedNearest;
using identification::kComparedPoints;
using identification::LibraryVersion;
using identification::SpectraCache;
using identification::StoredRecord;

constexpr std::size_t kPoints = kComparedPoints;

// A spectrum text of 1581 lines: abscissae on one of two axes, intensities with `decimals`
// decimals drawn from `seed`.
std::string spectrum(unsigned seed, int decimals, int axis = 0) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(0, 30000);
  std::string text;
  char line[96];
  for (int i = 0; i < 1581; ++i) {
    std::snprintf(line, sizeof line, "%.2f\t%.*f\r\n", 400.5 + (1.25 + 0.01 * axis) * i, decimals, value(random));
    text += line;
  }
  return text;
}

struct Library {
  std::vector<std::string> texts;
  std::vector<StoredRecord> records;
};

class SpectraCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("celvane-spectra-cache-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    path_ = (folder_ / "raman.db.spectra").string();
  }
  void TearDown() override { fs::remove_all(folder_); }

  void add(const std::string& text, const std::string& id) {
    library_.texts.push_back(text);
    StoredRecord r;
    r.id = id;
    r.name = "name of " + id;
    r.image = "C:\\Picture\\" + id + ".bmp";
    r.rpath = "C:\\Spectrum\\" + id + ".txt";
    r.rowId = std::to_string(100 + library_.records.size());
    library_.records.push_back(r);
  }

  // Writes the cache of the library from its texts, as the reading of the table would.
  void write(const LibraryVersion& version = {"marker", ""},
             SpectraCache::Drawing drawing = SpectraCache::Drawing::kFromTail) {
    auto writer = SpectraCache::Writer::create(path_, drawing);
    ASSERT_TRUE(writer.ok()) << writer.message();
    std::vector<double> x(kPoints), y(kPoints);
    for (std::size_t r = 0; r < library_.texts.size(); ++r) {
      readSpectrumText(library_.texts[r], x.data(), y.data());
      (*writer)->add(library_.records[r], x.data(), y.data());
    }
    const celvane::Status s = (*writer)->finish(version);
    ASSERT_TRUE(s.ok()) << s.message();
  }

  // The nearest row by comparing with every text, as reading the table does.
  CachedNearest fromTexts(const std::vector<double>& test) const {
    identification::NearestSpectrum nearest;
    std::vector<double> y(kPoints);
    for (std::size_t r = 0; r < library_.texts.size(); ++r) {
      readSpectrumText(library_.texts[r], nullptr, y.data());
      nearest.offer(static_cast<int>(r), identification::euclideanDistance(test.data(), y.data()));
    }
    CachedNearest n;
    n.found = nearest.found();
    n.row = n.found ? static_cast<std::size_t>(nearest.bestIndex()) : 0;
    n.distance = nearest.bestDistance();
    n.rows = library_.texts.size();
    n.uncompared = static_cast<std::size_t>(nearest.uncompared());
    return n;
  }

  std::vector<double> intensities(const std::string& text) const {
    std::vector<double> y(kPoints);
    readSpectrumText(text, nullptr, y.data());
    return y;
  }

  void expectSameNearest(const SpectraCache& cache, const std::vector<double>& test) {
    const CachedNearest expected = fromTexts(test);
    for (int threads : {1, 4}) {
      auto got = cache.nearest(test.data(), threads);
      ASSERT_TRUE(got.ok()) << got.message();
      EXPECT_EQ(got->found, expected.found);
      EXPECT_EQ(got->row, expected.row);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(got->distance), std::bit_cast<std::uint64_t>(expected.distance))
          << got->distance << " against " << expected.distance;
      EXPECT_EQ(got->rows, expected.rows);
      EXPECT_EQ(got->uncompared, expected.uncompared);
    }
  }

  fs::path folder_;
  std::string path_;
  Library library_;
};

TEST_F(SpectraCacheTest, GivesBackEveryNumberOfTheTextsToTheBit) {
  add(spectrum(1, 2), "a");
  add(spectrum(2, 0, 1), "b");      // another axis
  add(spectrum(3, 6), "c");         // too many digits to scale: kept as doubles
  add("1\t-0\r\n2\t5\r\n", "d");    // short, and a negative zero
  add("1\t1" + std::string(400, '9') + "\r\n", "e");  // a number too large for a double
  write({"marker", "digest"});
  auto cache = SpectraCache::open(path_);
  ASSERT_TRUE(cache.ok()) << cache.message();
  EXPECT_EQ((*cache)->rows(), 5u);
  EXPECT_EQ((*cache)->version(), (LibraryVersion{"marker", "digest"}));
  std::vector<double> x(kPoints), y(kPoints), textX(kPoints), textY(kPoints);
  for (std::size_t r = 0; r < 5; ++r) {
    StoredRecord record;
    ASSERT_TRUE((*cache)->row(r, &record, x.data(), y.data()).ok());
    readSpectrumText(library_.texts[r], textX.data(), textY.data());
    for (std::size_t i = 0; i < kPoints; ++i) {
      ASSERT_EQ(std::bit_cast<std::uint64_t>(x[i]), std::bit_cast<std::uint64_t>(textX[i])) << r << " " << i;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(y[i]), std::bit_cast<std::uint64_t>(textY[i])) << r << " " << i;
    }
    EXPECT_EQ(record.id, library_.records[r].id);
    EXPECT_EQ(record.rpath, library_.records[r].rpath);
  }
}

// The record a search names is drawn whole: from the rest of its text the file keeps, or, in a
// file of row keys, from the table by the key it keeps instead.
TEST_F(SpectraCacheTest, DrawsTheRecordFromItsTailOrKeepsItsRowKey) {
  add(spectrum(1, 2), "a");
  add("1\t2\r\n3\t4", "short");
  add(spectrum(2, 1).substr(0, 1404 * 15), "cut within the compared points");
  for (std::size_t r = 0; r < library_.texts.size(); ++r) library_.records[r].raman = library_.texts[r];
  std::uintmax_t withTails = 0;
  for (SpectraCache::Drawing drawing : {SpectraCache::Drawing::kFromTail, SpectraCache::Drawing::kByRowKey}) {
    write({"marker", ""}, drawing);
    auto cache = SpectraCache::open(path_);
    ASSERT_TRUE(cache.ok()) << cache.message();
    const bool keys = drawing == SpectraCache::Drawing::kByRowKey;
    EXPECT_EQ((*cache)->keepsRowKeys(), keys);
    for (std::size_t r = 0; r < library_.texts.size(); ++r) {
      StoredRecord record;
      ASSERT_TRUE((*cache)->row(r, &record, nullptr, nullptr).ok());
      EXPECT_EQ(record.rowId, keys ? library_.records[r].rowId : "");
      auto whole = (*cache)->wholeSpectrum(r);
      EXPECT_EQ(whole.ok(), !keys);
      if (!whole) continue;
      const SpectrumPoints expected = allStoredPoints(library_.texts[r]);
      EXPECT_EQ(whole->x, expected.x) << r;
      EXPECT_EQ(whole->y, expected.y) << r;
    }
    if (!keys) withTails = fs::file_size(path_);
    else EXPECT_LT(fs::file_size(path_) + (1581 - 1404) * 15, withTails) << "no tail is kept";
  }
}

TEST_F(SpectraCacheTest, NamesTheRowAComparisonWithEveryTextNames) {
  for (unsigned k = 0; k < 300; ++k) add(spectrum(k % 97, k % 3 == 0 ? 1 : 2, k % 2), "r" + std::to_string(k));
  write();
  auto cache = SpectraCache::open(path_);
  ASSERT_TRUE(cache.ok()) << cache.message();
  // A stored spectrum itself (distance 0, and its earlier copies win), one near two rows, far
  // from all, and zero.
  expectSameNearest(**cache, intensities(library_.texts[250]));
  std::vector<double> between = intensities(library_.texts[10]);
  const std::vector<double> other = intensities(library_.texts[11]);
  for (std::size_t i = 0; i < kPoints; ++i) between[i] = (between[i] + other[i]) / 2 + 0.001 * (i % 5);
  expectSameNearest(**cache, between);
  expectSameNearest(**cache, std::vector<double>(kPoints, 1e6));
  expectSameNearest(**cache, std::vector<double>(kPoints, 0.0));
}

// The search reads the numbers only of rows whose summary (block sums) leaves them a chance: rows
// that the summaries cannot tell from the nearest, rows a hair farther, copies that tie, and a
// row whose block sums are small but whose distance overflows must all come out as from the texts.
TEST_F(SpectraCacheTest, RowsTheSummariesSetAsideCannotBeTheNearest) {
  const std::string base = spectrum(7, 1);
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < base.size();) {
    const std::size_t end = base.find("\r\n", at) + 2;
    lines.push_back(base.substr(at, end - at));
    at = end;
  }
  const auto withIntensity = [&](std::vector<std::string> changed, std::size_t line, const std::string& y) {
    changed[line] = changed[line].substr(0, changed[line].find('\t') + 1) + y + "\r\n";
    return changed;
  };
  const auto text = [](const std::vector<std::string>& l) {
    std::string t;
    for (const std::string& line : l) t += line;
    return t;
  };
  const std::string y700 = lines[700].substr(lines[700].find('\t') + 1, lines[700].find('\r') - lines[700].find('\t') - 1);
  const double v700 = std::stod(y700);
  const auto shifted = [&](double by) {
    char y[32];
    std::snprintf(y, sizeof y, "%.1f", v700 + by);
    return text(withIntensity(lines, 700, y));
  };
  // Points 701 and 702 swapped: the same block sums as the base, farther from a test that is
  // the base.
  std::vector<std::string> swapped = lines;
  const auto yOf = [&](std::size_t line) { return lines[line].substr(lines[line].find('\t') + 1, lines[line].find('\r') - lines[line].find('\t') - 1); };
  swapped = withIntensity(withIntensity(swapped, 701, yOf(702)), 702, yOf(701));
  std::vector<std::string> huge = lines;
  for (std::size_t i = 0; i < 52; ++i) huge = withIntensity(huge, i, std::string(i % 2 ? "-" : "") + "1" + std::string(200, '0'));
  for (unsigned k = 0; k < 150; ++k) add(spectrum(100 + k, 1), "far " + std::to_string(k));
  add(text(huge), "huge");
  add(text(swapped), "swapped");
  add(shifted(0.2), "+0.2");
  add(shifted(-0.1), "-0.1");
  add(shifted(0.1), "+0.1");
  add(base, "base");
  add(shifted(0.1), "+0.1 again");
  write();
  auto cache = SpectraCache::open(path_);
  ASSERT_TRUE(cache.ok()) << cache.message();
  const std::vector<double> test = intensities(base);
  expectSameNearest(**cache, test);
  for (double by : {0.05, 0.1, -0.05, 0.15}) {
    std::vector<double> near = test;
    near[700] += by;
    SCOPED_TRACE(by);
    expectSameNearest(**cache, near);
  }
  auto n = (*cache)->nearest(test.data(), 2);
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(library_.records[n->row].id, "base");
  EXPECT_EQ(n->distance, 0.0);
  EXPECT_EQ(n->uncompared, 1u) << "the huge row's distance overflows";
}

TEST_F(SpectraCacheTest, TiesAndNumbersThatAreNotFiniteComeOutAsFromTheTexts) {
  add(spectrum(5, 2), "first");
  add("1\t1" + std::string(400, '9') + "\r\n", "infinite");
  add(spectrum(5, 2), "copy");
  write();
  auto cache = SpectraCache::open(path_);
  ASSERT_TRUE(cache.ok());
  expectSameNearest(**cache, intensities(library_.texts[0]));
  auto n = (*cache)->nearest(intensities(library_.texts[0]).data(), 2);
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(n->row, 0u);
  EXPECT_EQ(n->uncompared, 1u);
  // A test value that is not finite leaves every row uncompared.
  std::vector<double> test = intensities(library_.texts[0]);
  test[7] = INFINITY;
  expectSameNearest(**cache, test);
}

TEST_F(SpectraCacheTest, AnEmptyLibraryHasNoNearestRow) {
  write();
  auto cache = SpectraCache::open(path_);
  ASSERT_TRUE(cache.ok()) << cache.message();
  auto n = (*cache)->nearest(std::vector<double>(kPoints, 1.0).data(), 2);
  ASSERT_TRUE(n.ok());
  EXPECT_FALSE(n->found);
  EXPECT_EQ(n->rows, 0u);
}

// Flips the byte at `offset` of the file.
void flipByte(const std::string& path, std::uint64_t offset) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekg(static_cast<std::streamoff>(offset));
  char c = 0;
  f.read(&c, 1);
  c = static_cast<char>(c ^ 0x20);
  f.seekp(static_cast<std::streamoff>(offset));
  f.write(&c, 1);
}

TEST_F(SpectraCacheTest, AnythingWrongWithTheFileIsNoCache) {
  for (unsigned k = 0; k < 70; ++k) add(spectrum(k, 2), "r" + std::to_string(k));
  write();
  const std::uint64_t size = fs::file_size(path_);
  const std::string good = path_ + ".good";
  fs::copy_file(path_, good);
  const auto restore = [&] { fs::copy_file(good, path_, fs::copy_options::overwrite_existing); };

  // A row's numbers: the file opens, but the row's digest stops a search that reads them, and
  // the row. A search that need not read them (the row cannot be the nearest) is not stopped.
  const auto rowByte = [](std::uint64_t row) { return 4096 + row * 1404 * 4 + 100; };
  flipByte(path_, rowByte(0));
  {
    auto cache = SpectraCache::open(path_);
    ASSERT_TRUE(cache.ok()) << cache.message();
    EXPECT_FALSE((*cache)->nearest(intensities(library_.texts[0]).data(), 2).ok());
    EXPECT_FALSE((*cache)->row(0, nullptr, nullptr, nullptr).ok());
    EXPECT_TRUE((*cache)->row(1, nullptr, nullptr, nullptr).ok()) << "another row is whole";
  }
  restore();
  flipByte(path_, rowByte(65));
  {
    auto cache = SpectraCache::open(path_);
    ASSERT_TRUE(cache.ok()) << cache.message();
    const auto nearest = (*cache)->nearest(intensities(library_.texts[3]).data(), 2);
    ASSERT_TRUE(nearest.ok()) << nearest.message();
    EXPECT_EQ(nearest->row, 3u);
    EXPECT_FALSE((*cache)->row(65, nullptr, nullptr, nullptr).ok());
  }
  // The header, the records at the end, a truncated file, a larger size than allowed, another
  // format's file.
  for (std::uint64_t offset : {std::uint64_t{30}, size - 3}) {
    restore();
    flipByte(path_, offset);
    EXPECT_FALSE(SpectraCache::open(path_).ok()) << offset;
  }
  restore();
  fs::resize_file(path_, size - 1);
  EXPECT_FALSE(SpectraCache::open(path_).ok());
  restore();
  EXPECT_FALSE(SpectraCache::open(path_, size - 1).ok());
  EXPECT_TRUE(SpectraCache::open(path_, size).ok());
  std::ofstream(path_, std::ios::trunc) << std::string(5000, 'x');
  EXPECT_FALSE(SpectraCache::open(path_).ok());
  EXPECT_FALSE(SpectraCache::open((folder_ / "absent").string()).ok());
}

TEST_F(SpectraCacheTest, LeavesNoFileBehindWhenNotFinishedAndRewritesItsVersion) {
  add(spectrum(1, 2), "a");
  {
    auto writer = SpectraCache::Writer::create(path_);
    ASSERT_TRUE(writer.ok());
    std::vector<double> x(kPoints), y(kPoints);
    readSpectrumText(library_.texts[0], x.data(), y.data());
    (*writer)->add(library_.records[0], x.data(), y.data());
  }
  EXPECT_TRUE(fs::is_empty(folder_)) << "an abandoned writer removes its temporary file";
  write({"old", "digest"});
  {
    auto cache = SpectraCache::open(path_);
    ASSERT_TRUE(cache.ok());
    ASSERT_TRUE((*cache)->rewriteVersion({"new", "digest"}).ok());
  }
  auto cache = SpectraCache::open(path_);
  ASSERT_TRUE(cache.ok()) << cache.message();
  EXPECT_EQ((*cache)->version(), (LibraryVersion{"new", "digest"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

}  // namespace
