// The "Correlation" method through the real main window against both data sources: a library of
// the committed cell signals (six cell types, ten replicates each), test spectra written by the
// test on axes of their own, scripted file dialogs and message boxes.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../app/main_window_fixture.h"
#include "app/method_choice.h"
#include "formats/spectrum_text.h"
#include "identification/correlation_method.h"
#include "platform/widgets/paths.h"
#include "resources/resource.h"
#include "tests/support/test_database.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Backend;

constexpr int kStoredPoints = 1581;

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

// `file` as another instrument measures it: 1024 points from 1800 down to 400 cm^-1, linearly
// interpolated between the stored points, on a sloping background that reaches half the largest
// band.
std::string otherInstrumentText(int file) {
  const Points p = pointsOf(signalText(file));
  const double peak = *std::max_element(p.y.begin(), p.y.end());
  std::string text;
  char line[64];
  for (int k = 0; k < 1024; ++k) {
    const double x = 1800 - 1400.0 * k / 1023;
    std::size_t i = 1;
    while (p.x[i] < x) ++i;
    const double t = (x - p.x[i - 1]) / (p.x[i] - p.x[i - 1]);
    const double y = p.y[i - 1] + t * (p.y[i] - p.y[i - 1]) + 0.5 * peak * (x - 400) / 1400;
    std::snprintf(line, sizeof line, "%.3f\t%.2f\n", x, y);
    text += line;
  }
  return text;
}

class CorrelationWindowTest : public MainWindowTest, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    std::string unavailable, failure;
    db = testsupport::TestDatabase::create(GetParam(), {}, &unavailable, &failure);
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    ASSERT_TRUE(db) << failure;
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    db.reset();
  }

  void insert(const std::string& id, const std::string& name, const std::string& raman) {
    testsupport::DataRow row;
    row.id = id;
    row.name = name;
    row.rpath = "C:\\Spectrum\\" + id + ".txt";
    row.raman = raman;
    ASSERT_TRUE(db->insertRow(row).ok());
  }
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

  void identifyByCorrelation() {
    const int button = radioButtonId(mainDialogWithMethods(), "Correlation");
    ASSERT_GE(button, 0);
    dlg->setChecked(res::kIdcEuclidean, false);
    dlg->setChecked(res::kIdcSvm, false);
    dlg->setChecked(button, true);
    click(res::kIdcIdentify);
  }

  std::vector<std::string> resultRow(int row) {
    return {dlg->m_ListResult->itemText(row, 0), dlg->m_ListResult->itemText(row, 1),
            dlg->m_ListResult->itemText(row, 2)};
  }

  std::unique_ptr<testsupport::TestDatabase> db;
};

TEST_P(CorrelationWindowTest, ASpectrumOfAnotherInstrumentIsNamedByItsTypeWithItsBestHitsShown) {
  // Files of different types, each left out of the library it is identified against.
  for (int file : {8, 27}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(db->connection().execute("delete from data").ok());
    insertLibrary(file);
    openDatabase();
    queueTestFile("other.txt", otherInstrumentText(file));
    identifyByCorrelation();

    ASSERT_TRUE(prompts->messages.empty()) << prompts->messages.front().text;
    ASSERT_EQ(dlg->m_ListResult->itemCount(), static_cast<int>(identification::CorrelationMethod::kShownHits))
        << resultRow(0)[1] << " " << resultRow(0)[2] << " " << resultRow(1)[1] << " " << resultRow(1)[2];
    const std::vector<std::string> best = resultRow(0);
    EXPECT_EQ(best[1], typeOf(file));
    ASSERT_EQ(best[0].front(), 'S');
    EXPECT_EQ(typeOf(std::atoi(best[0].c_str() + 1)), typeOf(file));
    double previous = 100;
    for (int row = 0; row < dlg->m_ListResult->itemCount(); ++row) {
      const std::string value = resultRow(row)[2];
      ASSERT_EQ(value.substr(value.find('.')).size(), 3u) << "two decimals: " << value;
      const double hqi = std::atof(value.c_str());
      EXPECT_LE(hqi, previous) << "best first";
      EXPECT_GE(hqi, 0);
      previous = hqi;
    }
    // The best hit is a replicate of the same cell type: its preprocessed form correlates closely.
    EXPECT_GT(std::atof(best[2].c_str()), 80);
    // Its stored spectrum is drawn, and the test spectrum over it on its own axis.
    EXPECT_EQ(dlg->m_ctrlGraph.elementName().toStdString(), "C:\\Spectrum\\" + best[0] + ".txt");
    const QList<QPointF>& over = dlg->m_ctrlGraph.testPoints();
    ASSERT_EQ(over.size(), 1024);
    EXPECT_DOUBLE_EQ(over[0].x(), 1800);
    EXPECT_DOUBLE_EQ(over[1023].x(), 400);
    const std::string trained = std::string("trained on 10 of 10 rows of \"") + (typeOf(file) == "type 1" ? "type 2" : "type 1") + "\"";
    EXPECT_NE(dlg->Status().find("Prompt: Finish! trained on "), std::string::npos) << dlg->Status();
    EXPECT_NE(dlg->Status().find("9 of 9 rows of \"" + typeOf(file) + "\""), std::string::npos) << dlg->Status();
    EXPECT_NE(dlg->Status().find(trained), std::string::npos) << dlg->Status();
    dlg->m_Database.close();
  }
}

TEST_P(CorrelationWindowTest, WhatTheLibraryCannotKnowIsNoMatchAndSaysWhy) {
  insertLibrary();
  // A class of three rows is named with its size.
  for (int n = 1; n <= 3; ++n) insert("B" + std::to_string(n), "bead", signalText(n));
  openDatabase();

  // The slide's background holds no cell band.
  queueTestFile("background.txt", fileText("data/base.txt"));
  identifyByCorrelation();
  ASSERT_TRUE(prompts->messages.empty()) << prompts->messages.front().text;
  ASSERT_GE(dlg->m_ListResult->itemCount(), 1);
  EXPECT_EQ(resultRow(0)[0], "");
  EXPECT_EQ(resultRow(0)[1], "no match (farther from the library than 99 % of its own spectra)");
  EXPECT_NE(dlg->Status().find("(\"bead\" has only 3)"), std::string::npos) << dlg->Status();

  // A spectrum beyond the library's range is not compared, and the status line says so.
  std::string far;
  for (int k = 0; k < 500; ++k) far += std::to_string(4000 + 2 * k) + "\t" + std::to_string(100 + k % 7) + "\n";
  queueTestFile("far.txt", far);
  identifyByCorrelation();
  ASSERT_TRUE(prompts->messages.empty()) << prompts->messages.front().text;
  ASSERT_EQ(dlg->m_ListResult->itemCount(), 1);
  EXPECT_EQ(resultRow(0)[1], "no match");
  EXPECT_NE(dlg->Status().find("shares less than half of its range with the stored spectra"), std::string::npos)
      << dlg->Status();

  // A text file that is no spectrum is refused with the reader's message.
  queueTestFile("notes.txt", "measured on Monday\nlaser 532 nm\n");
  identifyByCorrelation();
  ASSERT_EQ(prompts->messages.size(), 1u);
  EXPECT_NE(prompts->messages.front().text.find("is not a spectrum"), std::string::npos)
      << prompts->messages.front().text;
  EXPECT_EQ(dlg->m_ListResult->itemCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, CorrelationWindowTest, testsupport::allBackends(), testsupport::backendParamName);

}  // namespace
