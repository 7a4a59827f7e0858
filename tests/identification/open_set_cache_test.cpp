// The cache file of the open-set library as outside input and as a file written beside a
// database: what a crafted, damaged or oversized file can do to the reader (nothing but count as
// no cache), and what a planted link or a refused write can do to the writer (nothing but be
// reported).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>
#include <random>
#include <sstream>

#include "formats/spectrum_text.h"
#include "identification/held_open_set_library.h"
#include "identification/open_set_cache.h"
#include "identification/safe_file.h"
#include "identification/svm_method.h"
#include "identification/text_digest.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_database.h"

namespace {

namespace fs = std::filesystem;
using namespace identification;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A small library of two kinds of synthetic spectrum (three bands each, at other places) on 300
// points, ten rows of each.
std::vector<double> gridX() {
  std::vector<double> x;
  for (int i = 0; i < 300; ++i) x.push_back(400 + 4.0 * i);
  return x;
}
std::vector<double> kindSpectrum(int kind, std::mt19937_64& random) {
  const std::vector<double> x = gridX();
  std::normal_distribution<double> noise(0, 10);
  const double centres[2][3] = {{600, 900, 1300}, {700, 1100, 1500}};
  std::vector<double> y(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    y[i] = 400 + noise(random);
    for (double c : centres[kind]) y[i] += 3000 / (1 + (x[i] - c) * (x[i] - c) / 100);
  }
  return y;
}
std::unique_ptr<OpenSetLibrary> trainedLibrary() {
  std::mt19937_64 random(11);
  int n = 0;
  auto library = std::make_unique<OpenSetLibrary>();
  const celvane::Status s = library->train([&](LibrarySpectrum* out) {
    if (n >= 20) return false;
    *out = {"R" + std::to_string(n), n % 2 ? "B" : "A", "pic" + std::to_string(n), "C:\\S\\" + std::to_string(n), "", gridX(),
            kindSpectrum(n % 2, random)};
    ++n;
    return true;
  });
  EXPECT_TRUE(s.ok()) << s.message();
  return library;
}

const LibraryBounds kBounds{100, 100000, 1000};

// The cache file's bytes written out part by part, as its header describes them: the magic, the
// preparation's probe, a version, the five words of the shape as given, the library's binary
// form and the digest.
std::string craftedCache(const OpenSetLibrary& library, const OpenSetShape& shape, const std::string& trailing = "",
                         std::uint64_t probe = preparationProbe()) {
  ByteWriter out;
  out.literal(kOpenSetCacheMagic);
  out.word(probe);
  writeVersion(out, {"marker", "digest"});
  for (std::uint64_t w : {shape.gridPoints, shape.classes, shape.trainingRows, shape.components, shape.textBytes}) out.word(w);
  library.write(out);
  out.literal(trailing);
  out.word(textDigest(out.bytes()));
  return out.take();
}

TEST(OpenSetCacheFile, ALibraryReadBackAnswersAsTheTrainedOneAndEveryCraftedFaultIsRefused) {
  const std::unique_ptr<OpenSetLibrary> trained = trainedLibrary();
  const OpenSetLibrary& library = *trained;
  const OpenSetShape shape = library.shape();
  EXPECT_EQ(shape.gridPoints, 300u);
  EXPECT_EQ(shape.classes, 2u);
  EXPECT_EQ(shape.trainingRows, 20u);
  {
    OpenSetLibrary read;
    LibraryVersion version;
    const celvane::Status s = readOpenSetCacheBytes(craftedCache(library, shape), kBounds, &read, &version);
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(version, (LibraryVersion{"marker", "digest"}));
    EXPECT_EQ(read.trainingNote(), "trained on 10 of 10 rows of \"A\", 10 of 10 rows of \"B\"");
    ASSERT_EQ(read.rows().size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
      const LibrarySpectrum &a = library.rows()[i], &b = read.rows()[i];
      EXPECT_EQ(std::tie(a.id, a.name, a.image, a.rpath, a.y, a.vector), std::tie(b.id, b.name, b.image, b.rpath, b.y, b.vector))
          << i;
      EXPECT_EQ("pic" + a.id.substr(1), a.image) << "the fields were kept together";
    }
    // New spectra of both kinds and of neither: the same verdict, probabilities and nearest row
    // to the last bit, so that a cached answer is the trained one.
    std::mt19937_64 random(5);
    for (int kind : {0, 1, 0}) {
      std::vector<double> y = kindSpectrum(kind, random);
      const OpenSetVerdict a = library.place(gridX(), y), b = read.place(gridX(), y);
      EXPECT_EQ(a.placement.distance, b.placement.distance);
      EXPECT_EQ(std::tie(a.placement.bandExcess, a.placement.bandThreshold, a.placement.classExcess, a.placement.classThreshold),
                std::tie(b.placement.bandExcess, b.placement.bandThreshold, b.placement.classExcess, b.placement.classThreshold));
      EXPECT_GT(b.placement.classThreshold, 0);
      EXPECT_EQ(library.probabilities(a), read.probabilities(b));
      EXPECT_EQ(library.nearestRow(a, kind), read.nearestRow(b, kind));
      EXPECT_FALSE(b.noMatch());
    }
  }

  const std::uint64_t huge = std::uint64_t{1} << 40;
  const std::vector<std::pair<const char*, std::function<std::string()>>> faults = {
      {"a grid of 2^40 points", [&] { OpenSetShape s = shape; s.gridPoints = huge; return craftedCache(library, s); }},
      {"a grid of more points than a stored spectrum may have",
       [&] { OpenSetShape s = shape; s.gridPoints = kBounds.points + 1; return craftedCache(library, s); }},
      {"a grid of fewer points than it holds", [&] { OpenSetShape s = shape; s.gridPoints = 299; return craftedCache(library, s); }},
      {"2^40 classes", [&] { OpenSetShape s = shape; s.classes = huge; return craftedCache(library, s); }},
      {"more classes than half the library's rows",
       [&] { OpenSetShape s = shape; s.classes = kBounds.rows / 2 + 1; return craftedCache(library, s); }},
      {"one class", [&] { OpenSetShape s = shape; s.classes = 1; return craftedCache(library, s); }},
      {"three classes", [&] { OpenSetShape s = shape; s.classes = 3; return craftedCache(library, s); }},
      {"2^40 training rows", [&] { OpenSetShape s = shape; s.trainingRows = huge; return craftedCache(library, s); }},
      {"more training rows than the library", [&] { OpenSetShape s = shape; s.trainingRows = 101; return craftedCache(library, s); }},
      {"31 components", [&] { OpenSetShape s = shape; s.components = 31; return craftedCache(library, s); }},
      {"texts larger than the library's", [&] { OpenSetShape s = shape; s.textBytes = huge; return craftedCache(library, s); }},
      {"texts shorter than those held", [&] { OpenSetShape s = shape; s.textBytes = 10; return craftedCache(library, s); }},
      {"a byte after the end", [&] { return craftedCache(library, shape, "x"); }},
      {"a library prepared otherwise", [&] { return craftedCache(library, shape, "", preparationProbe() + 1); }},
  };
  for (const auto& [name, fault] : faults) {
    SCOPED_TRACE(name);
    OpenSetLibrary read;
    LibraryVersion version;
    EXPECT_FALSE(readOpenSetCacheBytes(fault(), kBounds, &read, &version).ok());
    EXPECT_FALSE(read.trained());
    EXPECT_FALSE(version.known());
  }

  // Damage that the digest finds, and every cut of the file, its digest made again so that the
  // reader sees the cut.
  const std::string bytes = craftedCache(library, shape);
  OpenSetLibrary read;
  LibraryVersion version;
  for (std::size_t at : {std::size_t{3}, bytes.size() / 2, bytes.size() - 1}) {
    std::string damaged = bytes;
    damaged[at] ^= 0x20;
    EXPECT_EQ(readOpenSetCacheBytes(damaged, kBounds, &read, &version).message(), "The library cache is damaged.") << at;
  }
  const std::string body = bytes.substr(0, bytes.size() - sizeof(std::uint64_t));
  for (std::size_t length = 0; length < body.size(); length += 997) {
    ByteWriter cut;
    cut.literal(body.substr(0, length));
    cut.word(textDigest(cut.bytes()));
    EXPECT_FALSE(readOpenSetCacheBytes(cut.bytes(), kBounds, &read, &version).ok()) << length;
  }
}

class OpenSetCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string unavailable, failure;
    db = testsupport::TestDatabase::create(testsupport::Backend::kSqlite, {}, &unavailable, &failure);
    ASSERT_TRUE(db) << failure << unavailable;
    // Six cell types of three spectra each.
    for (int file = 1; file <= 18; ++file) {
      testsupport::DataRow row;
      row.id = "S" + std::to_string(file);
      row.name = "type " + std::to_string((file - 1) % 6 + 1);
      row.raman = fileText(fs::path("data/rm_signal") / (std::to_string(file) + ".txt"));
      ASSERT_TRUE(db->insertRow(row).ok());
    }
    ASSERT_TRUE(connection.open(db->connectString()).ok());
    path = HeldOpenSetLibrary::cachePath(connection.properties());
    ASSERT_EQ(path, db->folder() + "/raman.db.open-set") << "beside the database file";
  }

  std::vector<std::string> filesInFolder() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  celvane::Expected<Identification> identifyBySvm() {
    SvmMethod svm(std::make_shared<HeldOpenSetLibrary>());
    Points test = signal(4);
    TestSpectrum spectrum;
    spectrum.x = test.x;
    spectrum.y = test.y;
    return svm.identify(connection, spectrum, nullptr);
  }
  struct Points {
    std::vector<double> x, y;
  };
  static Points signal(int file) {
    const SpectrumPoints p = allStoredPoints(fileText(fs::path("data/rm_signal") / (std::to_string(file) + ".txt")));
    return {p.x, p.y};
  }

  std::unique_ptr<testsupport::TestDatabase> db;
  platform::Connection connection;
  std::string path;
};

TEST_F(OpenSetCacheTest, AFileLargerThanTheLibraryCanNeedIsRefusedUnreadAndReplaced) {
  HeldOpenSetLibrary held;
  ASSERT_TRUE(held.ensure(connection).ok());
  ASSERT_EQ(held.lastSource(), LibraryOrigin::kTrained);
  const std::uintmax_t written = fs::file_size(path);
  const std::uint64_t bound = maxOpenSetCacheBytes(held.library().shape());
  EXPECT_GE(bound, written) << "the bound holds a real cache";
  EXPECT_LT(bound, written * 2) << "and is not far above it";

  // One byte over the bound, and a sparse file of 3 GiB that would take seconds and gigabytes to
  // read: both refused by their size alone, with the database's bounds.
  const celvane::Expected<LibraryBounds> bounds = libraryBounds(connection, kMaxCachedGridPoints);
  ASSERT_TRUE(bounds.ok());
  for (std::uintmax_t size : {static_cast<std::uintmax_t>(bound) + 1, std::uintmax_t{3} << 30}) {
    SCOPED_TRACE(size);
    fs::resize_file(path, size);
    OpenSetLibrary library;
    LibraryVersion version;
    const celvane::Status refused = readOpenSetCache(path, *bounds, &library, &version);
    EXPECT_NE(refused.message().find("bytes, more than the"), std::string::npos) << refused.message();

    HeldOpenSetLibrary fresh;
    ASSERT_TRUE(fresh.ensure(connection).ok());
    EXPECT_EQ(fresh.lastSource(), LibraryOrigin::kTrained);
    EXPECT_EQ(fs::file_size(path), written) << "replaced by a cache of the library";
    HeldOpenSetLibrary again;
    ASSERT_TRUE(again.ensure(connection).ok());
    EXPECT_EQ(again.lastSource(), LibraryOrigin::kCacheFile);
  }
  // Something that is not a file is no cache either.
  fs::remove(path);
  fs::create_directory(path);
  OpenSetLibrary library;
  LibraryVersion version;
  EXPECT_EQ(readOpenSetCache(path, *bounds, &library, &version).message(), "The file " + path + " is not a regular file");
}

TEST_F(OpenSetCacheTest, TheCacheIsNeverWrittenThroughALinkPlantedBesideIt) {
  const fs::path decoy = fs::path(db->folder()) / "decoy";
  std::ofstream(decoy) << "precious";
  // The first temporary name the writer tries, and the cache's own name.
  for (const std::string& link : {path + ".part", path}) fs::create_symlink(decoy, link);
  const auto result = identifyBySvm();
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(result->note.find("could not be written"), std::string::npos) << result->note;
  EXPECT_EQ(fileText(decoy), "precious");
  EXPECT_TRUE(fs::is_symlink(path + ".part"));
  EXPECT_FALSE(fs::is_symlink(path)) << "the link itself was replaced by the cache";
  EXPECT_TRUE(fs::is_regular_file(path));
}

// Writes past a size limit fail as a full disk would make them fail.
TEST_F(OpenSetCacheTest, AWriteThatFailsLeavesNoFileAndIsReported) {
  // An earlier cache of another library state stays as it was.
  ASSERT_TRUE(replaceFile(path, "an earlier cache").ok());
  const std::vector<std::string> before = filesInFolder();
  {
    testsupport::FileSizeLimit limit(4096);
    const auto result = identifyBySvm();
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_FALSE(result->rows.empty()) << "the library trained is used all the same";
    const std::string problem = ". The file " + path + " could not be written: File too large";
    ASSERT_GE(result->note.size(), problem.size());
    EXPECT_EQ(result->note.substr(result->note.size() - problem.size()), problem) << result->note;
  }
  EXPECT_EQ(filesInFolder(), before) << "no temporary file left behind";
  EXPECT_EQ(fileText(path), "an earlier cache");
}

}  // namespace
