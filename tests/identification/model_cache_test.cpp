// The model cache as outside input and as a file written beside a database: what a crafted or
// oversized file can do to the reader (nothing but count as no cache), and what a planted link or
// a refused write can do to the writer (nothing but be reported).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "identification/library_fingerprint.h"
#include "identification/model_cache.h"
#include "identification/safe_file.h"
#include "identification/svm_classifier.h"
#include "identification/svm_method.h"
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

// The cache file's layout written out field by field, as its headers describe it, for a small
// model that is sound as it stands: two classes "a" and "b" of two rows each, one principal
// component along the first point, and an SVM with one support vector per class.
struct CraftedCache {
  std::uint64_t fingerprint[5] = {4, 0x1234, 0x5678, 2, 8};  // rows, digest, names, record bytes
  std::uint64_t classCount = 2;
  std::vector<std::string> names = {"a", "b"};
  std::uint64_t dims = 1404, components = 1;
  std::vector<double> mean = std::vector<double>(1404, 0.0), axes = unitAxis();
  std::uint64_t rowCount = 4;
  struct Row {
    std::string id;
    std::uint64_t label;
    double feature;
  };
  std::vector<Row> rows = {{"1", 0, -1}, {"2", 0, -1.2}, {"3", 1, 1}, {"4", 1, 1.1}};
  std::uint64_t textLength = 1;  // of every row's ID
  std::string tag = SvmClassifier::kFormat;
  double gamma = 0.5;
  std::uint64_t svmClasses = 2, svmK = 2, svmFeatures = 1, vectorCount = 2;
  std::vector<std::uint64_t> labels = {0, 1}, perClass = {1, 1};
  std::vector<double> vectors = {-1, 1}, coefficients = {1, -1}, rho = {0}, probA = {-2}, probB = {0};
  std::string trailing;

  static std::vector<double> unitAxis() {
    std::vector<double> axis(1404, 0.0);
    axis[0] = 1;
    return axis;
  }
  LibraryFingerprint library() const {
    return {fingerprint[0], fingerprint[1], fingerprint[2], fingerprint[3], fingerprint[4]};
  }
  std::string bytes() const {
    ByteWriter out;
    out.literal(kModelFileMagic);
    for (std::uint64_t w : fingerprint) out.word(w);
    out.word(classCount);
    for (const std::string& name : names) out.text(name);
    out.word(dims);
    out.word(components);
    out.numbers(mean);
    out.numbers(axes);
    out.word(rowCount);
    for (const Row& row : rows) {
      out.word(textLength);
      out.literal(row.id);
      out.text("");  // image
      out.text("");  // rpath
      out.word(row.label);
      out.word(0);  // Raman digest
      out.number(row.feature);
    }
    out.literal(tag);
    out.number(gamma);
    for (std::uint64_t w : {svmClasses, svmK, svmFeatures, vectorCount}) out.word(w);
    for (std::uint64_t w : labels) out.word(w);
    for (std::uint64_t w : perClass) out.word(w);
    for (const auto* v : {&vectors, &coefficients, &rho, &probA, &probB}) out.numbers(*v);
    out.literal(trailing);
    out.word(textDigest(out.bytes()));
    return out.take();
  }
};

// Reads `cache` for the library the sound cache belongs to.
celvane::Status readCrafted(const CraftedCache& cache, LibraryModel* model) {
  return readModelFileBytes(cache.bytes(), CraftedCache{}.library(), model);
}

TEST(ModelCacheFile, ASoundCraftedCacheIsReadAndEveryCraftedFaultIsRefusedBeforeItCostsMemory) {
  {
    LibraryModel model(makeSvmClassifier);
    const celvane::Status read = readCrafted(CraftedCache{}, &model);
    ASSERT_TRUE(read.ok()) << read.message();
    // A test spectrum far up the component's axis is class "b".
    std::vector<double> test(1404, 0.0);
    test[0] = 50;
    const auto classes = model.classify(test.data());
    ASSERT_TRUE(classes.ok()) << classes.message();
    ASSERT_EQ(classes->size(), 2u);
    EXPECT_EQ(classes->front().name, "b");
    EXPECT_EQ(classes->front().id, "3");
  }

  const double nan = std::nan("");
  const std::uint64_t huge = std::uint64_t{1} << 28;
  const std::vector<std::pair<const char*, std::function<void(CraftedCache&)>>> faults = {
      {"a class count of 2^28", [&](CraftedCache& c) { c.classCount = huge; }},
      {"a dimension of 2^28", [&](CraftedCache& c) { c.dims = huge; }},
      {"2^28 components", [&](CraftedCache& c) { c.components = huge; }},
      {"2^40 rows", [](CraftedCache& c) { c.rowCount = std::uint64_t{1} << 40; }},
      {"a text of 2^60 bytes", [](CraftedCache& c) { c.textLength = std::uint64_t{1} << 60; }},
      {"a label of 2e9", [](CraftedCache& c) { c.rows[1].label = 2'000'000'000; }},
      {"a label of -2", [](CraftedCache& c) { c.rows[1].label = static_cast<std::uint64_t>(-2); }},
      {"a feature that is not a number", [&](CraftedCache& c) { c.rows[2].feature = nan; }},
      {"one class", [](CraftedCache& c) { c.classCount = 1, c.names.resize(1); }},
      {"more classes than the library's names", [](CraftedCache& c) {
         c.classCount = 3, c.names.push_back("c");
       }},
      {"a model of more rows than the library", [](CraftedCache& c) { c.fingerprint[0] = 5; }},
      {"another classifier", [](CraftedCache& c) { c.tag = "libsvm nu-svc 1\n"; }},
      {"gamma of 0", [](CraftedCache& c) { c.gamma = 0; }},
      {"SVM classes of 2^28", [&](CraftedCache& c) { c.svmClasses = huge; }},
      {"2^30 SVM classes in the model", [](CraftedCache& c) { c.svmK = std::uint64_t{1} << 30; }},
      {"SVM features other than the components", [](CraftedCache& c) { c.svmFeatures = 2; }},
      {"more support vectors than rows", [](CraftedCache& c) { c.vectorCount = 5; }},
      {"support vectors that do not add up", [](CraftedCache& c) { c.perClass = {2, 1}; }},
      {"a label twice", [](CraftedCache& c) { c.labels = {1, 1}; }},
      {"an SVM label out of range", [](CraftedCache& c) { c.labels = {0, 7}; }},
      {"a support vector that is not a number", [&](CraftedCache& c) { c.vectors[1] = nan; }},
      {"an infinite decision value", [](CraftedCache& c) { c.probB[0] = INFINITY; }},
      {"a byte after the end", [](CraftedCache& c) { c.trailing = "x"; }},
  };
  for (const auto& [name, fault] : faults) {
    SCOPED_TRACE(name);
    CraftedCache cache;
    fault(cache);
    LibraryModel model(makeSvmClassifier);
    EXPECT_FALSE(readCrafted(cache, &model).ok());
    EXPECT_FALSE(model.trained());
  }

  // Damage that the digest finds, and a file of another version.
  std::string bytes = CraftedCache{}.bytes();
  LibraryModel model(makeSvmClassifier);
  for (std::size_t at : {std::size_t{3}, bytes.size() / 2, bytes.size() - 1}) {
    std::string damaged = bytes;
    damaged[at] ^= 0x20;
    EXPECT_EQ(readModelFileBytes(damaged, CraftedCache{}.library(), &model).message(), "The model file is damaged.") << at;
  }
  // Cut short anywhere: every prefix is refused, the digest recomputed so that the reader sees it.
  const std::string body = bytes.substr(0, bytes.size() - sizeof(std::uint64_t));
  for (std::size_t length = 0; length < body.size(); length += 97) {
    ByteWriter cut;
    cut.literal(body.substr(0, length));
    cut.word(textDigest(cut.bytes()));
    EXPECT_FALSE(readModelFileBytes(cut.bytes(), CraftedCache{}.library(), &model).ok()) << length;
  }
}

class ModelCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string unavailable, failure;
    db = testsupport::TestDatabase::create(testsupport::Backend::kSqlite, {}, &unavailable, &failure);
    ASSERT_TRUE(db) << failure << unavailable;
    // Six cell types of two spectra each.
    for (int file = 1; file <= 12; ++file) {
      testsupport::DataRow row;
      row.id = "S" + std::to_string(file);
      row.name = "type " + std::to_string((file - 1) % 6 + 1);
      row.raman = fileText(fs::path("data/rm_signal") / (std::to_string(file) + ".txt"));
      ASSERT_TRUE(db->insertRow(row).ok());
    }
    ASSERT_TRUE(connection.open(db->connectString()).ok());
    path = ModelCache::cachePath(connection.properties());
  }

  std::vector<std::string> filesInFolder() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::unique_ptr<testsupport::TestDatabase> db;
  platform::Connection connection;
  std::string path;
};

TEST_F(ModelCacheTest, AFileLargerThanTheLibraryCanNeedIsRefusedUnreadAndReplaced) {
  ModelCache cache(makeSvmClassifier);
  ASSERT_TRUE(cache.ensure(connection).ok());
  ASSERT_EQ(cache.lastSource(), ModelSource::kTrained);
  const std::uintmax_t written = fs::file_size(path);
  LibraryFingerprint library;
  ASSERT_TRUE(readFingerprint(connection, &library).ok());
  const std::uint64_t bound = ModelCache::maxFileBytes(cache.model(), library);
  EXPECT_GE(bound, written) << "the bound holds a real cache";
  EXPECT_LT(bound, written * 4) << "and is not far above it";

  // One byte over the bound, and a sparse file of 3 GiB that would take seconds and gigabytes to
  // read: both refused by their size alone.
  for (std::uintmax_t size : {static_cast<std::uintmax_t>(bound) + 1, std::uintmax_t{3} << 30}) {
    SCOPED_TRACE(size);
    fs::resize_file(path, size);
    LibraryModel model(makeSvmClassifier);
    identification::LibraryVersion version;
    const celvane::Status refused = ModelCache::readFile(path, library, &model, &version);
    EXPECT_NE(refused.message().find("bytes, more than the"), std::string::npos) << refused.message();

    ModelCache fresh(makeSvmClassifier);
    ASSERT_TRUE(fresh.ensure(connection).ok());
    EXPECT_EQ(fresh.lastSource(), ModelSource::kTrained);
    EXPECT_EQ(fs::file_size(path), written) << "replaced by a cache of the library";
    ModelCache again(makeSvmClassifier);
    ASSERT_TRUE(again.ensure(connection).ok());
    EXPECT_EQ(again.lastSource(), ModelSource::kCacheFile);
  }
  // Something that is not a file is no cache either.
  fs::remove(path);
  fs::create_directory(path);
  LibraryModel model(makeSvmClassifier);
  identification::LibraryVersion version;
  EXPECT_EQ(ModelCache::readFile(path, library, &model, &version).message(),
            "The file " + path + " is not a regular file");
}

TEST_F(ModelCacheTest, TheCacheIsNeverWrittenThroughALinkPlantedBesideIt) {
  const fs::path decoy = fs::path(db->folder()) / "decoy";
  std::ofstream(decoy) << "precious";
  // The first temporary name the writer tries, the one an earlier version wrote its classifier
  // under, and the cache's own name.
  for (const std::string& link : {path + ".part", path + ".libsvm.part", path}) fs::create_symlink(decoy, link);

  SvmMethod svm;
  const std::vector<double> flat(1404, 1.0);
  TestSpectrum test;
  test.intensities = flat;
  const auto result = svm.identify(connection, test, nullptr);
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(result->note, "");
  EXPECT_EQ(svm.lastSource(), ModelSource::kTrained);
  EXPECT_EQ(fileText(decoy), "precious");
  EXPECT_TRUE(fs::is_symlink(path + ".part"));
  EXPECT_TRUE(fs::is_symlink(path + ".libsvm.part"));
  EXPECT_FALSE(fs::is_symlink(path)) << "the link itself was replaced by the cache";
  EXPECT_TRUE(fs::is_regular_file(path));
}

// Writes past a size limit fail as a full disk would make them fail.
TEST_F(ModelCacheTest, AWriteThatFailsLeavesNoFileAndIsReported) {
  // An earlier cache of another library state stays as it was.
  ASSERT_TRUE(replaceFile(path, "an earlier cache").ok());
  const std::vector<std::string> before = filesInFolder();
  {
    testsupport::FileSizeLimit limit(4096);
    const celvane::Status refused = replaceFile(path, std::string(100000, 'x'));
    EXPECT_EQ(refused.message(), "The file " + path + " could not be written: File too large");

    SvmMethod svm;
    const std::vector<double> flat(1404, 1.0);
    TestSpectrum test;
    test.intensities = flat;
    const auto result = svm.identify(connection, test, nullptr);
    ASSERT_TRUE(result.ok()) << result.message();
    EXPECT_FALSE(result->rows.empty()) << "the model trained is used all the same";
    EXPECT_EQ(result->note, "The file " + path + " could not be written: File too large");
  }
  EXPECT_EQ(filesInFolder(), before) << "no temporary file left behind";
  EXPECT_EQ(fileText(path), "an earlier cache");
}

}  // namespace
