// The "SVM" method through the real main window against both data sources: a library made of the
// committed cell signals (six cell types, ten replicates each), test spectrum files written by
// the test with perturbations computed here, scripted file dialogs and message boxes.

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

constexpr int kPoints = 1404;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string signalText(int file) { return fileText(fs::path("data/rm_signal") / (std::to_string(file) + ".txt")); }
std::string typeOf(int file) { return "type " + std::to_string((file - 1) % 6 + 1); }

std::vector<double> intensitiesOf(const std::string& text) {
  std::vector<double> y(kPoints);
  readSpectrumText(text, nullptr, y.data(), kPoints);
  return y;
}

// The status line after a test spectrum on textOf's axis, which is not the stored spectra's.
const char kFinishOnAnotherAxis[] =
    "Prompt: Finish! The test spectrum's abscissae differ from the stored spectrum's; they were compared index by index.";

std::string textOf(const std::vector<double>& y) {
  std::string text;
  char line[64];
  for (std::size_t i = 0; i < y.size(); ++i) {
    std::snprintf(line, sizeof line, "%.2f\t%.1f\r\n", 100.0 + 2.0 * static_cast<double>(i), y[i]);
    text += line;
  }
  return text;
}

// A measurement of `file` as another instrument would give it: twice the intensity, a sloping
// fluorescence background of up to 3000 counts, bands one point to the right.
std::vector<double> perturbed(int file) {
  const std::vector<double> y = intensitiesOf(signalText(file));
  std::vector<double> out(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    const double source = y[static_cast<std::size_t>(std::max(i - 1, 0))];
    out[static_cast<std::size_t>(i)] = 2 * source + 3000.0 * (kPoints - i) / kPoints;
  }
  return out;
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
    // The per-user model cache of server data sources goes to a folder of this test (after the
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

  std::string cachePath() { return identification::SvmMethod::cachePath(dlg->m_Database.properties()); }
  identification::ModelSource lastSource() {
    for (const auto& method : dlg->identificationMethods_)
      if (auto* svm = dynamic_cast<identification::SvmMethod*>(method.get())) return svm->lastSource();
    return identification::ModelSource::kNone;
  }

  fs::path cacheFolder_;
  std::unique_ptr<testsupport::TestDatabase> db;
  std::string imagePath;
};

TEST_P(SvmWindowTest, PerturbedSpectraAreNamedByTheirCellTypeWithTheNearestStoredSpectrumShown) {
  // Files of different types, each left out of the library it is identified against.
  for (int file : {7, 20, 33}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(db->connection().execute("delete from data").ok());
    insertLibrary(file);
    openDatabase();
    queueTestFile("measured.txt", textOf(perturbed(file)));
    identifyBySvm();

    ASSERT_TRUE(prompts->messages.empty()) << prompts->messages.front().text;
    ASSERT_EQ(dlg->m_ListResult->itemCount(), 3);
    const std::vector<std::string> best = resultRow(0);
    EXPECT_EQ(best[1], typeOf(file));
    // The ID is a stored spectrum of that class.
    ASSERT_EQ(best[0].front(), 'S');
    EXPECT_EQ(typeOf(std::atoi(best[0].c_str() + 1)), typeOf(file));
    std::set<std::string> names;
    double previous = 1, sum = 0;
    for (int row = 0; row < 3; ++row) {
      const std::string value = resultRow(row)[2];
      ASSERT_EQ(value.size(), 5u) << "three decimals: " << value;
      const double p = std::atof(value.c_str());
      EXPECT_LE(p, previous) << "best first";
      previous = p;
      sum += p;
      names.insert(resultRow(row)[1]);
    }
    EXPECT_GE(std::atof(best[2].c_str()), identification::kDefaultMinimumProbability);
    EXPECT_LE(sum, 1.002);
    EXPECT_EQ(names.size(), 3u);

    // The graph and the picture show the nearest stored spectrum named in row 0.
    const std::vector<double> shown = intensitiesOf(signalText(std::atoi(best[0].c_str() + 1)));
    for (int i : {0, 700, 1403}) EXPECT_EQ(dlg->m_dSpecY[i], shown[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(dlg->m_ctrlGraph.pointCount(), kPoints);
    EXPECT_EQ(dlg->m_ctrlGraph.elementName().toStdString(), "C:\\Spectrum\\" + best[0] + ".txt");
    EXPECT_EQ(dlg->m_Picture->path(), imagePath);
    // The test spectrum over it, point i at the stored spectrum's abscissa i.
    const std::vector<double> test = perturbed(file);
    const QList<QPointF>& over = dlg->m_ctrlGraph.testPoints();
    ASSERT_EQ(over.size(), kPoints);
    for (int i : {0, 700, 1403}) {
      EXPECT_EQ(over[i].x(), dlg->m_dSpecX[i]) << i;
      EXPECT_NEAR(over[i].y(), test[static_cast<std::size_t>(i)], 0.05) << i;
    }
    EXPECT_EQ(dlg->m_ctrlGraph.testName().toStdString(), "Test spectrum C:\\tests\\measured.txt");
    // Measured on another axis (100 + 2i cm-1), compared index by index all the same: said so.
    EXPECT_EQ(dlg->Status(), kFinishOnAnotherAxis);
    // The dialog asked as the Euclidean method asks.
    ASSERT_FALSE(prompts->fileRequests.empty());
    EXPECT_EQ(prompts->fileRequests.back().title, "Open");
    dlg->m_Database.close();
  }
}

TEST_P(SvmWindowTest, TheSlideBackgroundIsNoMatch) {
  insertLibrary();
  openDatabase();
  queueTestFile("background.txt", fileText("data/base.txt"));
  identifyBySvm();

  ASSERT_TRUE(prompts->messages.empty()) << prompts->messages.front().text;
  ASSERT_EQ(dlg->m_ListResult->itemCount(), 4);
  const std::vector<std::string> first = resultRow(0);
  EXPECT_EQ(first[0], "");
  EXPECT_EQ(first[1], "no match");
  EXPECT_LT(std::atof(first[2].c_str()), identification::kDefaultMinimumProbability);
  EXPECT_EQ(first[2], resultRow(1)[2]) << "the no-match row carries the best probability";

  // A threshold of 0 names the best class instead.
  setenv(identification::kMinimumProbabilityVariable, "0", 1);
  queueTestFile("background.txt", fileText("data/base.txt"));
  identifyBySvm();
  unsetenv(identification::kMinimumProbabilityVariable);
  ASSERT_EQ(dlg->m_ListResult->itemCount(), 3);
  EXPECT_NE(resultRow(0)[1], "no match");
}

TEST_P(SvmWindowTest, ALibraryThatCannotBeTrainedGivesAClearMessage) {
  struct Case {
    std::vector<std::pair<std::string, int>> rows;  // name, signal file
    std::string message;
  };
  const Case cases[] = {
      {{}, "The SVM method needs stored spectra of at least two different names; the table holds none."},
      {{{"E. coli", 1}, {"E. coli", 7}},
       "The SVM method needs stored spectra of at least two different names; the table holds only \"E. coli\"."},
      {{{"E. coli", 1}, {"E. coli", 7}, {"yeast", 3}},
       "The SVM method needs at least two stored spectra of each name; \"yeast\" has only one."},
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

TEST_P(SvmWindowTest, TheModelIsCachedAndTrainedAgainOnlyWhenTheLibraryChanged) {
  insertLibrary();
  openDatabase();
  const std::string cache = cachePath();
  if (GetParam() == Backend::kSqlite)
    EXPECT_EQ(cache, db->folder() + "/raman.db.svm-model") << "beside the database file";
  else
    EXPECT_EQ(fs::path(cache).parent_path(), cacheFolder_ / "celvane") << "in the user's cache folder";
  EXPECT_FALSE(fs::exists(cache));

  auto identifyOnce = [&] {
    queueTestFile("t.txt", textOf(perturbed(14)));
    identifyBySvm();
    EXPECT_TRUE(prompts->messages.empty()) << prompts->messages.front().text;
    prompts->messages.clear();
    return resultRow(0)[1];
  };
  EXPECT_EQ(identifyOnce(), typeOf(14));
  EXPECT_EQ(lastSource(), identification::ModelSource::kTrained);
  ASSERT_TRUE(fs::exists(cache));
  const auto written = fs::last_write_time(cache);

  EXPECT_EQ(identifyOnce(), typeOf(14));
  EXPECT_EQ(lastSource(), identification::ModelSource::kMemory);

  // A new window (the program started again) reads the cache file.
  MainWindowTest::TearDown();
  MainWindowTest::SetUp();
  openDatabase();
  EXPECT_EQ(identifyOnce(), typeOf(14));
  EXPECT_EQ(lastSource(), identification::ModelSource::kCacheFile);
  EXPECT_EQ(fs::last_write_time(cache), written);

  // Changes of the library: a row added, an ID edited, a row removed.
  const char* changes[] = {"insert", "update data set ID = 'S60b' where ID = 'S60'", "delete from data where ID = 'S59'"};
  for (const char* change : changes) {
    SCOPED_TRACE(change);
    if (std::string(change) == "insert")
      insert("extra", "type 2", signalText(2));
    else
      ASSERT_TRUE(db->connection().execute(change).ok());
    identifyOnce();
    EXPECT_EQ(lastSource(), identification::ModelSource::kTrained);
    identifyOnce();
    EXPECT_EQ(lastSource(), identification::ModelSource::kMemory);
  }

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
  EXPECT_EQ(lastSource(), identification::ModelSource::kTrained);
}

TEST_P(SvmWindowTest, TheEuclideanMethodIsUntouchedBySvmSearches) {
  insertLibrary();
  openDatabase();
  queueTestFile("t.txt", textOf(perturbed(14)));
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
  queueTestFile("measured.txt", textOf(perturbed(9)));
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
  EXPECT_EQ(dlg->Status(), kFinishOnAnotherAxis);
  EXPECT_EQ(resultRow(0)[1], typeOf(9));
  EXPECT_FALSE(dlg->m_Progress.bar()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Backends, SvmWindowTest, testsupport::allBackends(), testsupport::backendParamName);

}  // namespace
