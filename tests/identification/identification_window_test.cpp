// Identification through the real main window against both data sources: the "Search" of the
// Analysis group with scripted file dialogs, a test spectrum file on drive C:, and the rows of
// `data` inserted by the test.

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <set>

#include "../app/main_window_fixture.h"
#include "platform/widgets/paths.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/progress.h"
#include "platform/widgets/run_log.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "tests/support/test_database.h"

namespace {

using acquisition::Variant;
using testsupport::Backend;
using testsupport::DataRow;

constexpr int kPoints = 1404;

// Spectrum text of the given intensities, abscissae rising from `x0`, one "x<TAB>y<CR><LF>" line
// each.
std::string textOf(const std::vector<double>& y, double x0 = 400.5) {
  std::string text;
  char line[64];
  for (std::size_t i = 0; i < y.size(); ++i) {
    std::snprintf(line, sizeof line, "%.2f\t%.0f\r\n", x0 + 1.25 * static_cast<double>(i), y[i]);
    text += line;
  }
  return text;
}

// Whole-number intensities, so that every distance below is exact.
std::vector<double> intensities(int lines, int seed) {
  std::vector<double> y(static_cast<std::size_t>(lines));
  for (int i = 0; i < lines; ++i) y[static_cast<std::size_t>(i)] = 1000 + (i * (seed + 3)) % 97 + 10 * seed;
  return y;
}

double distanceOver1404(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0;
  for (int i = 0; i < kPoints; ++i) {
    const double ai = i < static_cast<int>(a.size()) ? a[static_cast<std::size_t>(i)] : 0;
    const double bi = i < static_cast<int>(b.size()) ? b[static_cast<std::size_t>(i)] : 0;
    sum += (ai - bi) * (ai - bi);
  }
  return std::sqrt(sum);
}

std::string sixDecimals(double v) {
  char s[64];
  std::snprintf(s, sizeof s, "%f", v);
  return s;
}

class IdentificationTest : public MainWindowTest, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    std::string unavailable, failure;
    db = testsupport::TestDatabase::create(GetParam(), {}, &unavailable, &failure);
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    ASSERT_TRUE(db) << failure;
    // A real picture for the Image column, by the path the program would store.
    imagePath = platform::toWindowsPath(std::filesystem::absolute("data/cell.bmp").string());
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    db.reset();
  }

  void insert(const std::string& id, const std::string& name, const std::vector<double>& y,
              const std::string& image = " ") {
    DataRow row;
    row.id = id;
    row.name = name;
    row.rpath = "C:\\Spectrum\\" + id + ".txt";
    row.raman = textOf(y);
    row.image = image;
    ASSERT_TRUE(db->insertRow(row).ok());
  }

  void openDatabase() { ASSERT_TRUE(dlg->m_Database.open(db->connectString()).ok()); }

  // Writes `text` as C:\tests\<name> and queues its path as the answer of the next file dialog.
  std::string writeTestFile(const std::string& name, const std::string& text) {
    const std::string windowsPath = "C:\\tests\\" + name;
    std::filesystem::path host = platform::toHostPath(windowsPath);
    std::filesystem::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << text;
    prompts->fileAnswers.push_back(windowsPath);
    return windowsPath;
  }

  // Lists rows in the record list as a listing would show them (ID, Project ID, Name, ...).
  void listRows(const std::vector<std::string>& ids) {
    platform::ListControl* list = dlg->m_ListRecords;
    list->deleteAllItems();
    for (std::size_t n = 0; n < ids.size(); ++n) {
      list->insertItem(static_cast<int>(n), ids[n]);
      list->setItemText(static_cast<int>(n), 2, "listed " + ids[n]);
    }
  }

  void identify() {
    dlg->setChecked(res::kIdcEuclidean, true);
    click(res::kIdcIdentify);
  }

  std::vector<std::string> resultRow(int row = 0) {
    return {dlg->m_ListResult->itemText(row, 0), dlg->m_ListResult->itemText(row, 1),
            dlg->m_ListResult->itemText(row, 2)};
  }

  std::unique_ptr<testsupport::TestDatabase> db;
  std::string imagePath;
};

TEST_P(IdentificationTest, AnExactCopyOfAStoredSpectrumWinsWithZeroAndIsShown) {
  insert("W1-1", "E. coli", intensities(1581, 1));
  insert("W1-2", "B. subtilis", intensities(1581, 2), imagePath);
  insert("W1-3", "S. aureus", intensities(1581, 3));
  openDatabase();
  const std::string copy = writeTestFile("copy.txt", textOf(intensities(1581, 2)));

  identify();

  ASSERT_EQ(dlg->m_ListResult->itemCount(), 1);
  EXPECT_EQ(resultRow(), (std::vector<std::string>{"W1-2", "B. subtilis", "0.000000"}));
  EXPECT_EQ(dlg->m_ListResult->columnCaption(2), "Distance");
  EXPECT_EQ(dlg->Status(), "Prompt: Finish!");
  EXPECT_NE(platform::runLogText().find("  Identified Test spectrum " + copy +
                                        " by Euclidean Distance: W1-2 B. subtilis 0.000000\n"),
            std::string::npos)
      << "the identification is in the run log";
  // The nearest record's spectrum, picture and curve name.
  const std::vector<double> expected = intensities(1581, 2);
  for (int i : {0, 700, 1403}) {
    EXPECT_EQ(dlg->m_dSpecY[i], expected[static_cast<std::size_t>(i)]) << i;
    EXPECT_DOUBLE_EQ(dlg->m_dSpecX[i], 400.5 + 1.25 * i) << i;
  }
  // The plot draws the whole stored spectrum, past the compared points.
  ASSERT_EQ(dlg->m_ctrlGraph.pointCount(), 1581);
  EXPECT_DOUBLE_EQ(dlg->m_ctrlGraph.points()[1580].x(), 400.5 + 1.25 * 1580);
  EXPECT_EQ(dlg->m_ctrlGraph.points()[1580].y(), expected[1580]);
  EXPECT_EQ(dlg->m_dSpecY[1580], expected[1580]);
  EXPECT_EQ(dlg->m_ctrlGraph.elementName().toStdString(), "C:\\Spectrum\\W1-2.txt");
  EXPECT_EQ(dlg->m_Picture->path(), imagePath);
  EXPECT_TRUE(dlg->m_Picture->hasImage());

  // The dialog asked, and the laser value reached the spectrometer before it.
  ASSERT_EQ(prompts->fileRequests.size(), 1u);
  const platform::FileDialogRequest& request = prompts->fileRequests[0];
  EXPECT_EQ(request.kind, platform::FileDialogRequest::Kind::Open);
  EXPECT_EQ(request.title, "Open");
  using Filters = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(request.filters, (Filters{{"Text Files(*.ngs)", "*.txt"}, {"ALL Files(*.*)", "*.*"}}));
  ASSERT_EQ(spectrometer->count("PutDataInfo"), 1);
  EXPECT_EQ(spectrometer->callsTo("PutDataInfo")[0].text().toStdString(), "PutDataInfo(1, Acq, Laser, 532.06)");
  EXPECT_TRUE(prompts->messages.empty());
}

TEST_P(IdentificationTest, TheTestSpectrumIsDrawnOverTheNearestRecordUntilTheNextPlot) {
  const std::vector<double> stored = intensities(1581, 2);
  std::vector<double> test = stored;
  for (double& v : test) v += 4;  // near W1-2, drawn above it
  insert("W1-1", "E. coli", intensities(1581, 9));
  insert("W1-2", "B. subtilis", stored);
  openDatabase();
  // Another abscissa start: the comparison goes by index, and so does the picture of it.
  const std::string path = writeTestFile("probe.txt", textOf(test, 900.0));

  identify();

  ASSERT_EQ(resultRow()[0], "W1-2");
  const CNtgraphctrl1& graph = dlg->m_ctrlGraph;
  ASSERT_EQ(graph.testPoints().size(), kPoints);
  for (int i : {0, 1, 702, 1403}) {
    EXPECT_DOUBLE_EQ(graph.testPoints()[i].x(), 400.5 + 1.25 * i) << i;
    EXPECT_EQ(graph.testPoints()[i].y(), test[static_cast<std::size_t>(i)]) << i;
  }
  EXPECT_EQ(graph.testName().toStdString(), "Test spectrum " + path);
  EXPECT_EQ(graph.elementName().toStdString(), "C:\\Spectrum\\W1-2.txt");
  EXPECT_TRUE(graph.legendShown());
  // The y axis holds the higher test curve too.
  const double highest = *std::max_element(test.begin(), test.begin() + kPoints);
  EXPECT_EQ(graph.rangeY().max, highest);

  // A record shown afterwards is an ordinary plot: the test spectrum goes.
  dlg->GetRecord();
  dlg->ShowRecord(1);
  EXPECT_TRUE(graph.testPoints().isEmpty());
}

TEST_P(IdentificationTest, TheWindowCountsTheComparedSpectraAndTakesNoCommandMeanwhile) {
  insert("W1-1", "a", intensities(1404, 1));
  insert("W1-2", "b", intensities(1404, 2));
  insert("W1-3", "c", intensities(1404, 3));
  openDatabase();
  dlg->GetRecord();  // counts the stored spectra the progress expects
  writeTestFile("probe.txt", textOf(intensities(1404, 2)));

  // A pass of the event loop on every compared spectrum; each pass samples the status line and
  // tries DB > Open..., which would close the connection under the comparison.
  platform::LongWork::setKeepAliveInterval(0);
  std::vector<std::string> seen;
  int opensTaken = 0;
  QTimer sampler;
  sampler.setInterval(0);
  QObject::connect(&sampler, &QTimer::timeout, [&] {
    seen.push_back(dlg->Status());
    opensTaken += dlg->dispatch(res::kIdDbOpen, platform::Event::Command) ? 1 : 0;
  });
  sampler.start();
  identify();
  sampler.stop();
  platform::LongWork::setKeepAliveInterval(platform::LongWork::kKeepAliveMs);

  const std::string start = "Prompt: Ongoing test, please wait a moment.";
  EXPECT_NE(std::find(seen.begin(), seen.end(), start + " (spectrum 1 of 3)"), seen.end());
  EXPECT_EQ(opensTaken, 0);
  EXPECT_FALSE(dlg->m_dlgDBset.isVisible());
  EXPECT_TRUE(dlg->m_Database.isOpen());
  EXPECT_EQ(resultRow(), (std::vector<std::string>{"W1-2", "b", "0.000000"}));
  EXPECT_EQ(dlg->Status(), "Prompt: Finish!");
  EXPECT_FALSE(dlg->m_Progress.shown());
}

TEST_P(IdentificationTest, ATieGoesToTheRowFirstInQueryOrder) {
  const std::vector<double> test = intensities(1404, 4);
  std::vector<double> above = test, below = test;
  for (double& v : above) v += 2;
  for (double& v : below) v -= 2;
  insert("far", "far", intensities(1404, 9));
  insert("below", "below", below);
  insert("above", "above", above);
  insert("twin-of-below", "twin", below);
  openDatabase();
  writeTestFile("tie.txt", textOf(test));

  identify();

  auto order = db->clientQuery("select ID from data");
  ASSERT_TRUE(order);
  std::string first;
  for (const std::string& id : *order)
    if (id != "far") {
      first = id;
      break;
    }
  ASSERT_EQ(dlg->m_ListResult->itemCount(), 1);
  EXPECT_EQ(dlg->m_ListResult->itemText(0, 0), first);
  EXPECT_EQ(dlg->m_ListResult->itemText(0, 2), sixDecimals(2 * std::sqrt(1404.0)));
}

TEST_P(IdentificationTest, AnAcquisitionFileCountsItsFirst1404IntensitiesWhateverItsAbscissae) {
  const std::vector<double> stored = intensities(1404, 5);
  insert("W2-1", "other", intensities(1404, 6));
  insert("W2-2", "match", stored);
  openDatabase();
  // 1581 lines: the first 1404 intensities of the stored spectrum, then lines far off; the
  // abscissae start elsewhere.
  std::vector<double> file = stored;
  file.resize(1581, 1e6);
  writeTestFile("acquired.txt", textOf(file, 900.0));

  identify();

  ASSERT_EQ(dlg->m_ListResult->itemCount(), 1);
  EXPECT_EQ(resultRow(), (std::vector<std::string>{"W2-2", "match", "0.000000"}));
  EXPECT_EQ(dlg->m_dTestSpectrum[1403], stored[1403]);
  EXPECT_EQ(dlg->m_dTestSpectrum[1404], 0.0) << "entries past 1403 take no part and stay";
}

TEST_P(IdentificationTest, AShortFileLeavesZerosForTheMissingIntensities) {
  const std::vector<double> stored = intensities(1581, 7);
  insert("W3-1", "only", stored);
  openDatabase();
  // A previous, longer test spectrum must not survive in the missing points.
  std::fill(std::begin(dlg->m_dTestSpectrum), std::end(dlg->m_dTestSpectrum), 55.0);
  std::vector<double> shortFile(100, 3.0);
  writeTestFile("short.txt", textOf(shortFile));

  identify();

  EXPECT_EQ(dlg->m_dTestSpectrum[99], 3.0);
  EXPECT_EQ(dlg->m_dTestSpectrum[100], 0.0);
  EXPECT_EQ(dlg->m_dTestSpectrum[1403], 0.0);
  ASSERT_EQ(dlg->m_ListResult->itemCount(), 1);
  EXPECT_EQ(dlg->m_ListResult->itemText(0, 2), sixDecimals(distanceOver1404(shortFile, stored)));
}

TEST_P(IdentificationTest, ACancelledDialogComparesThePreviousTestSpectrum) {
  const std::vector<double> quiet(1404, 1.0), loud = intensities(1404, 8);
  insert("loud", "loud", loud);
  insert("quiet", "quiet", quiet);
  openDatabase();

  // Nothing loaded yet: the zero spectrum is compared, the quiet record is nearest.
  identify();
  ASSERT_EQ(dlg->m_ListResult->itemCount(), 1);
  EXPECT_EQ(resultRow(), (std::vector<std::string>{"quiet", "quiet", sixDecimals(std::sqrt(1404.0))}));

  writeTestFile("loud.txt", textOf(loud));
  identify();
  EXPECT_EQ(resultRow(), (std::vector<std::string>{"loud", "loud", "0.000000"}));

  // Cancelled: the loud spectrum is still the test spectrum; the list holds one result again.
  identify();
  ASSERT_EQ(dlg->m_ListResult->itemCount(), 1);
  EXPECT_EQ(resultRow(), (std::vector<std::string>{"loud", "loud", "0.000000"}));
  EXPECT_EQ(prompts->fileRequests.size(), 3u);
}

TEST_P(IdentificationTest, AnEmptyTableGivesNoResultAndLeavesTheGraph) {
  openDatabase();
  dlg->m_ListResult->insertItem(0, "old");
  writeTestFile("any.txt", textOf(intensities(1404, 1)));

  identify();

  EXPECT_EQ(dlg->m_ListResult->itemCount(), 0);
  EXPECT_EQ(dlg->m_ctrlGraph.pointCount(), 0);
  EXPECT_EQ(dlg->Status(), "Prompt: Ongoing test, please wait a moment.");
  EXPECT_TRUE(prompts->messages.empty());
}

TEST_P(IdentificationTest, ADatabaseErrorIsReportedWithTheDataSourcesText) {
  openDatabase();
  ASSERT_TRUE(db->connection().execute("drop table data").ok());
  writeTestFile("any.txt", textOf(intensities(1404, 1)));

  identify();

  ASSERT_EQ(prompts->messages.size(), 1u);
  EXPECT_NE(prompts->messages[0].text.find("data"), std::string::npos) << prompts->messages[0].text;
  EXPECT_EQ(dlg->m_ListResult->itemCount(), 0);
}

// The record list may show a search result in another order, a filtered subset, or rows since
// deleted, and rows may have been recorded after it was filled: the record named is still the
// one whose spectrum is nearest, with its own fields, and there is exactly one result.
TEST_P(IdentificationTest, TheRecordNamedIsTheNearestWhateverTheRecordListShows) {
  for (int k = 1; k <= 5; ++k) insert("R" + std::to_string(k), "name " + std::to_string(k), intensities(1404, k));
  openDatabase();
  const std::vector<double> test = intensities(1404, 2);

  const std::vector<std::vector<std::string>> listStates = {
      {"R5", "R4", "R3", "R2", "R1"},             // a search listing in descending order
      {"R4", "R5"},                               // a filtered subset without the nearest
      {"R1", "R2", "R3", "R4", "R5", "R6", "R7"},  // stale: rows since deleted
  };
  for (const auto& state : listStates) {
    listRows(state);
    Dnumber = static_cast<int>(state.size());
    writeTestFile("test.txt", textOf(test));
    identify();
    ASSERT_EQ(dlg->m_ListResult->itemCount(), 1) << state.size();
    EXPECT_EQ(resultRow(), (std::vector<std::string>{"R2", "name 2", "0.000000"})) << state.size();
    EXPECT_EQ(dlg->Status(), "Prompt: Finish!");
    EXPECT_EQ(dlg->m_ctrlGraph.elementName().toStdString(), "C:\\Spectrum\\R2.txt");
  }

  // Recorded after the listing: a new, nearer row is found though the list has never shown it.
  listRows({"R1", "R2", "R3", "R4", "R5"});
  Dnumber = 5;
  std::vector<double> newer = intensities(1404, 11);
  insert("R6", "recorded later", newer, imagePath);
  writeTestFile("newer.txt", textOf(newer));
  identify();
  ASSERT_EQ(dlg->m_ListResult->itemCount(), 1);
  EXPECT_EQ(resultRow(), (std::vector<std::string>{"R6", "recorded later", "0.000000"}));
  EXPECT_EQ(dlg->m_Picture->path(), imagePath);
  EXPECT_EQ(dlg->m_dSpecY[10], newer[10]);
}

TEST_P(IdentificationTest, AnInstrumentFileIsReadByItsContentAndWhatIsNoSpectrumIsRefused) {
  const std::vector<double> stored = intensities(1404, 3);
  insert("N1", "far", intensities(1404, 12));
  insert("N2", "instrument match", stored);
  openDatabase();
  // The instrument's own file, JCAMP-DX, evenly spaced as the stored text's abscissae are.
  std::string jcamp = "##TITLE=cell\r\n##JCAMP-DX=4.24\r\n##FIRSTX=400.5\r\n##LASTX=" +
                      std::to_string(400.5 + 1.25 * 1403) + "\r\n##NPOINTS=1404\r\n##XYDATA=(X++(Y..Y))\r\n";
  for (int i = 0; i < 1404; ++i)
    jcamp += std::to_string(400.5 + 1.25 * i) + " " + std::to_string(static_cast<int>(stored[static_cast<std::size_t>(i)])) + "\r\n";
  writeTestFile("cell.ngs", jcamp + "##END=\r\n");

  identify();

  EXPECT_EQ(spectrometer->callsTo("Load").size(), 0u);
  ASSERT_EQ(dlg->m_ListResult->itemCount(), 1);
  EXPECT_EQ(resultRow(), (std::vector<std::string>{"N2", "instrument match", "0.000000"}));
  EXPECT_EQ(dlg->Status(), "Prompt: Finish!");

  // A file that is not a spectrum: refused where it goes wrong, no result, the test spectrum kept.
  writeTestFile("empty.ngs", textOf(intensities(10, 1)));
  identify();
  EXPECT_EQ(dlg->m_ListResult->itemCount(), 0);
  const std::string refusal =
      "The file C:\\tests\\empty.ngs is not a spectrum: line 10: only 10 points; a spectrum has at least 16";
  ASSERT_FALSE(prompts->messages.empty());
  EXPECT_EQ(prompts->messages.back().text, refusal);
  EXPECT_EQ(dlg->Status(), "Prompt: " + refusal);
  EXPECT_EQ(dlg->m_dTestSpectrum[5], stored[5]);
}

INSTANTIATE_TEST_SUITE_P(Backends, IdentificationTest, testsupport::allBackends(), testsupport::backendParamName);

class IdentificationWindowTest : public MainWindowTest {};

TEST_F(IdentificationWindowTest, WithTheDatabaseClosedEitherMethodPromptsAndOffersTheOpenDialog) {
  for (int method : {res::kIdcEuclidean, res::kIdcSvm}) {
    SCOPED_TRACE(method);
    std::vector<std::pair<int, platform::Event>> handled;
    dlg->setDispatchObserver([&](int id, platform::Event e, bool h) {
      if (h) handled.emplace_back(id, e);
    });
    dlg->m_ListResult->insertItem(0, "old");
    dlg->SetStatus("before");
    dlg->setChecked(res::kIdcEuclidean, method == res::kIdcEuclidean);
    dlg->setChecked(res::kIdcSvm, method == res::kIdcSvm);
    click(res::kIdcIdentify);

    EXPECT_EQ(dlg->Status(), "Prompt:Please open DB first");
    EXPECT_EQ(dlg->m_ListResult->itemCount(), 0);
    EXPECT_NE(std::find(handled.begin(), handled.end(), std::make_pair(res::kIdDbOpen, platform::Event::Command)),
              handled.end())
        << "the Open dialog's command ran";
    EXPECT_TRUE(prompts->fileRequests.empty());
    EXPECT_TRUE(spectrometer->calls.empty());
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->hide();
  }
}

TEST_F(IdentificationWindowTest, WithNoMethodCheckedItOnlyEmptiesTheResultAndUncoversTheRecords) {
  selectTab(res::kIdcTab2, 1);
  ASSERT_TRUE(dlg->m_pageInformation.isVisible());
  dlg->m_ListResult->insertItem(0, "old");
  dlg->SetStatus("before");
  {
    dlg->setChecked(res::kIdcEuclidean, false);
    dlg->setChecked(res::kIdcSvm, false);
    click(res::kIdcIdentify);
    EXPECT_EQ(dlg->m_ListResult->itemCount(), 0);
    EXPECT_EQ(dlg->m_Tab2->curSel(), 0);
    EXPECT_FALSE(dlg->m_pageInformation.isVisible());
    EXPECT_EQ(dlg->Status(), "before");
    EXPECT_TRUE(prompts->fileRequests.empty());
    EXPECT_TRUE(spectrometer->calls.empty());
  }
}

TEST_F(IdentificationWindowTest, FiltrationTreatsTheActiveSpectrumOnceOneIsActive) {
  spectrometer->script("GetActiveData", {-1, -1, 4});
  command(res::kIdAnalysisFiltration);
  EXPECT_EQ(spectrometer->count("GetActiveData"), 3);
  ASSERT_EQ(spectrometer->count("Treat"), 1);
  EXPECT_EQ(spectrometer->callsTo("Treat")[0].text().toStdString(), "Treat(4, Filter, 0, , 5, 5, 5, 5, 5)");
  EXPECT_TRUE(instrument->calls.empty()) << "the spectrometer of the spectrum page does the work";

  spectrometer->calls.clear();
  spectrometer->script("GetActiveData", {0});
  command(res::kIdAnalysisFiltration);
  EXPECT_EQ(spectrometer->count("Treat"), 0) << "no positive id, nothing treated";
}

TEST_F(IdentificationWindowTest, FiltrationGivesUpWhenNoSpectrumBecomesActive) {
  for (int i = 0; i < 100000; ++i) spectrometer->answers["GetActiveData"].push_back(-1);
  dlg->SetStatus("before");
  command(res::kIdAnalysisFiltration);
  EXPECT_EQ(spectrometer->count("Treat"), 0);
  EXPECT_LT(spectrometer->count("GetActiveData"), 1000);
  EXPECT_NE(dlg->Status(), "before");
  EXPECT_NE(dlg->Status().find("did not answer"), std::string::npos) << dlg->Status();
}

}  // namespace
