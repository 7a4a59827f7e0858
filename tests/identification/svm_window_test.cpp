// The "SVM" method through the real main window against both data sources: a library made of the
// committed cell signals (six cell types, ten replicates each), test spectrum files written by
// the test on axes of its own with perturbations computed here, scripted file dialogs and message
// boxes.

#include <QApplication>
#include <QDialog>
#include <QProgressBar>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "../app/main_window_fixture.h"
#include "app/method_choice.h"
#include "identification/svm_method.h"
#include "platform/widgets/paths.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/progress.h"
#include "resources/resource.h"
#include "formats/spectrum_text.h"
#include "tests/support/test_database.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Backend;

constexpr int kStoredPoints = 1581;
const char kFarther[] = "no match (farther from the library than 99 % of its own spectra)";

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string signalText(int file) { return fileText(fs::path("data/rm_signal") / (std::to_string(file) + ".txt")); }
std::string typeOf(int file) { return "type " + std::to_string((file - 1) % 6 + 1); }

struct Points {
  std::vector<double> x, y;
};
Points pointsOf(const std::string& text) {
  Points p{std::vector<double>(kStoredPoints), std::vector<double>(kStoredPoints)};
  readSpectrumText(text, p.x.data(), p.y.data(), kStoredPoints);
  return p;
}

// `y` (on the stored axis `x`) as another instrument measures it: 1200 points from 2000 down to
// 300 cm^-1, linearly interpolated between the stored points, twice as strong on a sloping
// background that reaches 3000 counts; LF line ends.
std::string otherInstrumentText(const Points& p) {
  std::string text;
  char line[64];
  for (int k = 0; k < 1200; ++k) {
    const double x = 2000 - 1700.0 * k / 1199;
    std::size_t i = 1;
    while (p.x[i] < x) ++i;
    const double t = (x - p.x[i - 1]) / (p.x[i] - p.x[i - 1]);
    const double y = 2 * (p.y[i - 1] + t * (p.y[i] - p.y[i - 1])) + 3000 * (x - 300) / 1700;
    std::snprintf(line, sizeof line, "%.3f\t%.2f\n", x, y);
    text += line;
  }
  return text;
}
std::string otherInstrumentText(int file) { return otherInstrumentText(pointsOf(signalText(file))); }

// The mean of two stored spectra, share `a` of the first: a cell of one type seen through one
// of another.
Points mixOf(int first, int second, double a) {
  Points mix = pointsOf(signalText(first));
  const Points other = pointsOf(signalText(second));
  for (int i = 0; i < kStoredPoints; ++i) mix.y[i] = a * mix.y[i] + (1 - a) * other.y[i];
  return mix;
}

// A spectrum with bands of its own at places no cell type of data/ has them strongly, on the
// stored axis, with the cells' counts of noise.
std::string foreignBandsText() {
  const Points cell = pointsOf(signalText(1));
  Points p = cell;
  for (int i = 0; i < kStoredPoints; ++i) {
    double y = 600 + 0.1 * cell.x[i];
    for (const double centre : {520.0, 780.0, 1160.0, 1880.0, 2230.0}) {
      const double d = (cell.x[i] - centre) / 6;
      y += 4000 / (1 + d * d);
    }
    p.y[i] = y + ((i * 7919) % 61 - 30);
  }
  return workstationSpectrumText(p.x, p.y);
}

class SvmWindowTest : public MainWindowTest, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    unsetenv(identification::kMinimumProbabilityVariable);
    MainWindowTest::SetUp();
    std::string unavailable, failure;
    db = testsupport::TestDatabase::create(GetParam(), {}, &unavailable, &failure);
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    ASSERT_TRUE(db) << failure;
    // The per-user library cache of server data sources goes to a folder of this test (after the
    // database fixture, which points it at its own).
    cacheFolder_ = fs::temp_directory_path() / ("celvane-svm-cache-" + std::to_string(::getpid()));
    fs::create_directories(cacheFolder_);
    setenv("XDG_CACHE_HOME", cacheFolder_.c_str(), 1);
    imagePath = platform::toWindowsPath(fs::absolute("data/cell.bmp").string());
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    db.reset();
    std::error_code ignored;
    fs::remove_all(cacheFolder_, ignored);
  }

  void insert(const std::string& id, const std::string& name, const std::string& raman) {
    testsupport::DataRow row;
    row.id = id;
    row.name = name;
    row.rpath = "C:\\Spectrum\\" + id + ".txt";
    row.raman = raman;
    row.image = imagePath;
    ASSERT_TRUE(db->insertRow(row).ok());
  }
  // The committed cell signals as rows "S<n>" named by their type, all but `leftOut`.
  void insertLibrary(int leftOut = 0) {
    for (int file = 1; file <= 60; ++file)
      if (file != leftOut) insert("S" + std::to_string(file), typeOf(file), signalText(file));
  }

  void openDatabase() { ASSERT_TRUE(dlg->m_Database.open(db->connectString()).ok()); }

  void queueTestFile(const std::string& name, const std::string& text) {
    const std::string windowsPath = "C:\\tests\\" + name;
    const fs::path host = platform::toHostPath(windowsPath);
    fs::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << text;
    prompts->fileAnswers.push_back(windowsPath);
  }

  void identifyBySvm() {
    dlg->setChecked(res::kIdcEuclidean, false);
    dlg->setChecked(res::kIdcSvm, true);
    click(res::kIdcIdentify);
  }

  std::vector<std::string> resultRow(int row) {
    return {dlg->m_ListResult->itemText(row, 0), dlg->m_ListResult->itemText(row, 1),
            dlg->m_ListResult->itemText(row, 2)};
  }

  void identifyByCorrelation() {
    dlg->setChecked(res::kIdcEuclidean, false);
    dlg->setChecked(res::kIdcSvm, false);
    dlg->setChecked(radioButtonId(mainDialogWithMethods(), "Correlation"), true);
    click(res::kIdcIdentify);
  }

  std::string cachePath() { return identification::HeldOpenSetLibrary::cachePath(dlg->m_Database.properties()); }
  // Where the library of the last search came from: the window's methods share one.
  identification::LibraryOrigin lastSource() {
    for (const auto& method : dlg->identificationMethods_)
      if (auto* svm = dynamic_cast<identification::SvmMethod*>(method.get())) return svm->held().lastSource();
    return identification::LibraryOrigin::kNone;
  }
  // The class rows of the result from row `first` on: the best named `expectedBest`.
  void expectClassRows(int first, const std::string& expectedBest) {
    ASSERT_GE(dlg->m_ListResult->itemCount(), first + 1);
    EXPECT_EQ(resultRow(first)[1], expectedBest);
    double previous = 1, sum = 0;
    for (int row = first; row < dlg->m_ListResult->itemCount(); ++row) {
      const std::vector<std::string> r = resultRow(row);
      ASSERT_EQ(r[2].size(), 5u) << "three decimals: " << r[2];
      const double p = std::atof(r[2].c_str());
      EXPECT_LE(p, previous) << "most probable first";
      previous = p;
      sum += p;
      // Each class with the ID of a stored spectrum of that class.
      ASSERT_FALSE(r[0].empty());
      if (r[0].front() == 'S') {
        EXPECT_EQ(typeOf(std::atoi(r[0].c_str() + 1)), r[1]) << r[0];
      }
    }
    EXPECT_LE(sum, 1.002);
  }

  fs::path cacheFolder_;
  std::unique_ptr<testsupport::TestDatabase> db;
  std::string imagePath;
};

TEST_P(SvmWindowTest, ASpectrumOfAnotherInstrumentIsNamedByItsTypeWithItsNearestStoredSpectrumShownWhole) {
  // Files of different types, each left out of the library it is identified against.
  for (int file : {7, 20, 33}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(db->connection().execute("delete from data").ok());
    insertLibrary(file);
    openDatabase();
    queueTestFile("measured.txt", otherInstrumentText(file));
    identifyBySvm();

    ASSERT_TRUE(prompts->messages.empty()) << prompts->messages.front().text;
    ASSERT_EQ(dlg->m_ListResult->itemCount(), 3) << resultRow(0)[1];
    expectClassRows(0, typeOf(file));
    EXPECT_GE(std::atof(resultRow(0)[2].c_str()), identification::kDefaultMinimumProbability);
    // The stored spectrum named in row 0 is drawn whole, all its points, with its picture.
    const std::string best = resultRow(0)[0];
    const Points shown = pointsOf(signalText(std::atoi(best.c_str() + 1)));
    EXPECT_EQ(dlg->m_ctrlGraph.pointCount(), kStoredPoints);
    for (int i : {0, 700, 1580}) EXPECT_EQ(dlg->m_dSpecY[i], shown.y[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(dlg->m_ctrlGraph.elementName().toStdString(), "C:\\Spectrum\\" + best + ".txt");
    EXPECT_EQ(dlg->m_Picture->path(), imagePath);
    // The test spectrum over it on its own axis, as compared by abscissa.
    const QList<QPointF>& over = dlg->m_ctrlGraph.testPoints();
    ASSERT_EQ(over.size(), 1200);
    EXPECT_DOUBLE_EQ(over[0].x(), 2000);
    EXPECT_DOUBLE_EQ(over[1199].x(), 300);
    EXPECT_EQ(dlg->m_ctrlGraph.testName().toStdString(), "Test spectrum C:\\tests\\measured.txt");
    // No word of index-by-index comparison; the library's training instead.
    EXPECT_EQ(dlg->Status().rfind("Prompt: Finish! trained on ", 0), 0u) << dlg->Status();
    EXPECT_NE(dlg->Status().find("9 of 9 rows of \"" + typeOf(file) + "\""), std::string::npos) << dlg->Status();
    dlg->m_Database.close();
  }
}

TEST_P(SvmWindowTest, WhatTheLibraryCannotKnowIsNoMatchAndAFewRowedClassIsNamedWithItsSize) {
  insertLibrary();
  // Polystyrene beads, a class of three rows, with bands of their own.
  const Points cell = pointsOf(signalText(1));
  for (int n = 1; n <= 3; ++n) {
    Points bead = cell;
    for (int i = 0; i < kStoredPoints; ++i) {
      double y = 500 + 80 * n;
      for (const auto& [centre, height] : {std::pair{1001.0, 6000.0}, {1602.0, 2500.0}, {3054.0, 3500.0}, {620.0, 1200.0}}) {
        const double d = (cell.x[i] - centre) / 5;
        y += height / (1 + d * d);
      }
      bead.y[i] = y + ((i * 31 + n * 17) % 41 - 20);
    }
    insert("B" + std::to_string(n), "bead", workstationSpectrumText(bead.x, bead.y));
  }
  openDatabase();

  // A spectrum of bands no class has: "no match (farther ...)" without an ID above the classes.
  queueTestFile("unknown.txt", foreignBandsText());
  identifyBySvm();
  ASSERT_TRUE(prompts->messages.empty()) << prompts->messages.front().text;
  ASSERT_EQ(dlg->m_ListResult->itemCount(), 4);
  EXPECT_EQ(resultRow(0)[0], "");
  EXPECT_EQ(resultRow(0)[1], kFarther);
  EXPECT_EQ(resultRow(0)[2], resultRow(1)[2]) << "the row carries the best probability";
  EXPECT_FALSE(resultRow(1)[0].empty()) << "the classes follow, each with its nearest row";
  EXPECT_NE(dlg->Status().find("3 of 3 rows of \"bead\""), std::string::npos) << dlg->Status();
  EXPECT_NE(dlg->Status().find("(\"bead\" has only 3)"), std::string::npos) << dlg->Status();

  // The slide's background holds no cell band: no match, nothing to rank.
  queueTestFile("background.txt", fileText("data/base.txt"));
  identifyBySvm();
  ASSERT_GE(dlg->m_ListResult->itemCount(), 1);
  EXPECT_EQ(resultRow(0)[0], "");
  EXPECT_EQ(resultRow(0)[1], kFarther);

  // A new bead lies within the library, its class of three the most probable (whose probability,
  // from so few rows, may stay under the threshold).
  Points bead = cell;
  for (int i = 0; i < kStoredPoints; ++i) {
    double y = 700;
    for (const auto& [centre, height] : {std::pair{1001.0, 6000.0}, {1602.0, 2500.0}, {3054.0, 3500.0}, {620.0, 1200.0}}) {
      const double d = (cell.x[i] - centre) / 5;
      y += 1.3 * height / (1 + d * d);
    }
    bead.y[i] = y + ((i * 13) % 37 - 18);
  }
  queueTestFile("bead.txt", workstationSpectrumText(bead.x, bead.y));
  identifyBySvm();
  ASSERT_GE(dlg->m_ListResult->itemCount(), 2);
  EXPECT_NE(resultRow(0)[1], kFarther);
  const int firstClass = resultRow(0)[0].empty() ? 1 : 0;
  EXPECT_EQ(resultRow(firstClass)[1], "bead");
  EXPECT_EQ(resultRow(firstClass)[0].front(), 'B');

  // A spectrum beyond the library's range is not compared, and the status line says so.
  std::string far;
  for (int k = 0; k < 500; ++k) far += std::to_string(4000 + 2 * k) + "\t" + std::to_string(100 + k % 7) + "\n";
  queueTestFile("far.txt", far);
  identifyBySvm();
  ASSERT_EQ(dlg->m_ListResult->itemCount(), 1);
  EXPECT_EQ(resultRow(0), (std::vector<std::string>{"", "no match", "0.000"}));
  EXPECT_NE(dlg->Status().find("shares less than half of its range with the stored spectra"), std::string::npos)
      << dlg->Status();

  // The probability threshold refuses besides: at 1 even a cell of the library is "no match",
  // with its probability, above its classes.
  setenv(identification::kMinimumProbabilityVariable, "1", 1);
  queueTestFile("cell.txt", otherInstrumentText(14));
  identifyBySvm();
  unsetenv(identification::kMinimumProbabilityVariable);
  ASSERT_EQ(dlg->m_ListResult->itemCount(), 4);
  EXPECT_EQ(resultRow(0)[0], "");
  EXPECT_EQ(resultRow(0)[1], "no match");
  EXPECT_EQ(resultRow(0)[2], resultRow(1)[2]);
  expectClassRows(1, typeOf(14));
}

TEST_P(SvmWindowTest, ACellSeenThroughAnotherIsFlaggedAsAPossibleMixture) {
  insertLibrary();
  openDatabase();
  // Seven parts of a type 6 cell to three of a type 3 cell: no row of the library is such a mix,
  // and type 6 alone leaves more of it than of any of its own rows.
  const Points mix = mixOf(6, 3, 0.7);
  queueTestFile("mixed.txt", workstationSpectrumText(mix.x, mix.y));
  identifyBySvm();
  ASSERT_TRUE(prompts->messages.empty()) << prompts->messages.front().text;
  ASSERT_EQ(dlg->m_ListResult->itemCount(), 4) << resultRow(0)[1];
  EXPECT_EQ(resultRow(0)[0], "");
  EXPECT_EQ(resultRow(0)[1], "possible mixture of type 6 and type 3");
  EXPECT_EQ(resultRow(0)[2], resultRow(1)[2]);
  expectClassRows(1, "type 6");
  EXPECT_EQ(resultRow(2)[1], "type 3");
}

TEST_P(SvmWindowTest, ALibraryThatCannotBeTrainedGivesAClearMessage) {
  struct Case {
    std::vector<std::pair<std::string, int>> rows;  // name, signal file
    std::string message;
  };
  const Case cases[] = {
      {{}, "The method needs stored spectra of at least two different names; the table holds none."},
      {{{"E. coli", 1}, {"E. coli", 7}},
       "The method needs stored spectra of at least two different names; the table holds only \"E. coli\"."},
      {{{"E. coli", 1}, {"E. coli", 7}, {"yeast", 3}},
       "The method needs at least two stored spectra of each name; \"yeast\" has only one."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ASSERT_TRUE(db->connection().execute("delete from data").ok());
    int n = 0;
    for (const auto& [name, file] : c.rows) insert("R" + std::to_string(++n), name, signalText(file));
    openDatabase();
    prompts->messages.clear();
    dlg->m_ListResult->insertItem(0, "old");
    queueTestFile("test.txt", signalText(2));
    identifyBySvm();
    ASSERT_EQ(prompts->messages.size(), 1u);
    EXPECT_EQ(prompts->messages[0].text, c.message);
    EXPECT_EQ(dlg->m_ListResult->itemCount(), 0);
    EXPECT_EQ(dlg->Status(), "Prompt: No SVM identification.");
    EXPECT_FALSE(fs::exists(cachePath()));
    dlg->m_Database.close();
  }
}

TEST_P(SvmWindowTest, OneLibraryIsTrainedForBothMethodsCachedAndTrainedAgainOnlyWhenTheTableChanged) {
  insertLibrary();
  openDatabase();
  const std::string cache = cachePath();
  if (GetParam() == Backend::kSqlite)
    EXPECT_EQ(cache, db->folder() + "/raman.db.open-set") << "beside the database file";
  else
    EXPECT_EQ(fs::path(cache).parent_path(), cacheFolder_ / "celvane") << "in the user's cache folder";
  EXPECT_FALSE(fs::exists(cache));

  auto identifyOnce = [&](bool bySvm = true) {
    queueTestFile("t.txt", otherInstrumentText(14));
    if (bySvm)
      identifyBySvm();
    else
      identifyByCorrelation();
    EXPECT_TRUE(prompts->messages.empty()) << prompts->messages.front().text;
    prompts->messages.clear();
    return resultRow(0)[1];
  };
  EXPECT_EQ(identifyOnce(), typeOf(14));
  EXPECT_EQ(lastSource(), identification::LibraryOrigin::kTrained);
  ASSERT_TRUE(fs::exists(cache));
  const auto written = fs::last_write_time(cache);
  // Correlation searches the library SVM trained.
  EXPECT_EQ(identifyOnce(false), typeOf(14));
  EXPECT_EQ(lastSource(), identification::LibraryOrigin::kMemory);
  EXPECT_EQ(identifyOnce(), typeOf(14));
  EXPECT_EQ(lastSource(), identification::LibraryOrigin::kMemory);

  // A new window (the program started again) reads the cache file.
  MainWindowTest::TearDown();
  MainWindowTest::SetUp();
  openDatabase();
  EXPECT_EQ(identifyOnce(false), typeOf(14));
  EXPECT_EQ(lastSource(), identification::LibraryOrigin::kCacheFile);
  EXPECT_EQ(fs::last_write_time(cache), written);

  // A row added: trained again, then kept.
  insert("extra", "type 2", signalText(2));
  identifyOnce();
  EXPECT_EQ(lastSource(), identification::LibraryOrigin::kTrained);
  identifyOnce(false);
  EXPECT_EQ(lastSource(), identification::LibraryOrigin::kMemory);

  // A damaged cache file is trained again, not trusted.
  MainWindowTest::TearDown();
  MainWindowTest::SetUp();
  openDatabase();
  {
    std::fstream damage(cache, std::ios::in | std::ios::out | std::ios::binary);
    damage.seekp(static_cast<std::streamoff>(fs::file_size(cache) / 2));
    damage.write("\xff\xff\xff\xff", 4);
  }
  EXPECT_EQ(identifyOnce(), typeOf(14));
  EXPECT_EQ(lastSource(), identification::LibraryOrigin::kTrained);
}

TEST_P(SvmWindowTest, TheEuclideanMethodIsUntouchedBySvmSearches) {
  insertLibrary();
  openDatabase();
  queueTestFile("t.txt", otherInstrumentText(14));
  identifyBySvm();
  EXPECT_EQ(dlg->m_ListResult->columnCaption(2), "Probability") << "the value column says what it holds";
  // Then the Euclidean method on an exact copy of S9: one row, distance 0.
  queueTestFile("copy.txt", signalText(9));
  dlg->setChecked(res::kIdcSvm, false);
  dlg->setChecked(res::kIdcEuclidean, true);
  click(res::kIdcIdentify);
  ASSERT_EQ(dlg->m_ListResult->itemCount(), 1);
  EXPECT_EQ(resultRow(0), (std::vector<std::string>{"S9", typeOf(9), "0.000000"}));
  EXPECT_EQ(dlg->m_ListResult->columnCaption(2), "Distance");
}

// Training a library takes long enough to notice: the window goes on handling its posted events
// and painting meanwhile, with the status area saying that the test is under way.
TEST_P(SvmWindowTest, TheWindowIsKeptAliveWhileTheLibraryIsTrained) {
  // Four copies of the library: a training that takes well over one keep-alive pause.
  for (int copy = 0; copy < 4; ++copy)
    for (int file = 1; file <= 60; ++file)
      insert("S" + std::to_string(file) + "-" + std::to_string(copy), typeOf(file), signalText(file));
  openDatabase();
  queueTestFile("measured.txt", otherInstrumentText(9));
  platform::LongWork::setKeepAliveInterval(0);

  bool ranDuringWork = false;
  bool barShown = false;
  std::string status;
  QMetaObject::invokeMethod(
      qApp,
      [&] {
        ranDuringWork = platform::LongWork::running();
        barShown = dlg->m_Progress.bar()->isVisible();
        status = dlg->Status();
      },
      Qt::QueuedConnection);
  identifyBySvm();
  QCoreApplication::processEvents();
  platform::LongWork::setKeepAliveInterval(platform::LongWork::kKeepAliveMs);

  EXPECT_TRUE(ranDuringWork) << "the posted call waited for the identification to end";
  EXPECT_TRUE(barShown);
  EXPECT_EQ(status.rfind("Prompt: Ongoing test, please wait a moment. (second ", 0), 0u) << status;
  EXPECT_EQ(dlg->Status().rfind("Prompt: Finish! trained on ", 0), 0u) << dlg->Status();
  EXPECT_EQ(resultRow(0)[1], typeOf(9));
  EXPECT_FALSE(dlg->m_Progress.bar()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Backends, SvmWindowTest, testsupport::allBackends(), testsupport::backendParamName);

}  // namespace
