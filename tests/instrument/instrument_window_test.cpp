// The simulated spectrometer and stage as the workstation's default instrument, through the real
// main window: File > Open and Save as, Analysis > Filtration, printing, the stage tour, the
// "System" dialog and the detector model.

#include <QAbstractButton>
#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/widgets/paths.h"
#include "platform/widgets/printing.h"
#include "platform/widgets/settings_store.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "tests/formats/reference_reader.h"
#include "tests/support/test_database.h"
#include "workflow_fixture.h"
#include "tests/doubles/scripted_print_dialogs.h"

namespace {

namespace fs = std::filesystem;

// Spectrum text of `y` at the abscissae x0, x0 + dx, ...: one "x TAB y CR LF" line a point.
std::string pointsText(double x0, double dx, const std::vector<double>& y) {
  std::string text;
  char line[64];
  for (std::size_t i = 0; i < y.size(); ++i) {
    // Ten significant digits keep the short decimals used here exact, so tests can compare the
    // plot with ==. For x0 = 150.5, dx = 0.75 and y = 7, 4.5, ... the second line is 151.25, a tab
    // and 4.5.
    std::snprintf(line, sizeof line, "%.10g\t%.10g\r\n", x0 + dx * static_cast<double>(i), y[i]);
    text += line;
  }
  return text;
}

// 16 values, the fewest a spectrum file holds: first, first + step, ...
std::vector<double> sixteen(double first, double step) {
  std::vector<double> v;
  // Multiplies instead of adding step repeatedly, so rounding does not build up and the values
  // match abscissae computed as x0 + dx * i.
  for (int i = 0; i < 16; ++i) v.push_back(first + step * i);
  return v;
}

// Runs the workflow fixture's main window on its own simulated devices and with a private settings
// folder. Tests drive it by queueing answers for the file prompts, sending menu commands and
// calling OnTimer directly, then read the plot, the lists and the recorded messages.
class InstrumentWindowTest : public WorkflowTest {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart; removing the folder first
    // clears what an earlier process with the same id may have left.
    settings_ = fs::temp_directory_path() / ("celvane-instrument-settings-" + std::to_string(::getpid()));
    fs::remove_all(settings_);
    previousSettings_ = platform::settingsFolder();
    // Has to precede the base SetUp, after which the window already exists: a window created
    // earlier could start from the settings of the previous folder.
    platform::setSettingsFolder(settings_.string());
    WorkflowTest::SetUp();
    useSimulator();
  }
  void TearDown() override {
    // The base goes first, so whatever it still does with settings happens in the private folder.
    // Only then is the old folder restored and the private one deleted.
    WorkflowTest::TearDown();
    platform::setSettingsFolder(previousSettings_);
    fs::remove_all(settings_);
  }
  // The fixture puts recording stand-ins behind the controls; these tests want the real thing.
  void useSimulator() {
    // The devices are held in two places, the instrument control and the spectrum page's
    // spectrometer, and both have to be switched for the window to work on one simulator.
    dlg->m_Instrument.setDevices(dlg->devices_.spectrometer, dlg->devices_.stage);
    dlg->m_pageSpectrum.m_Spectrometer.setDevices(dlg->devices_.spectrometer, dlg->devices_.stage);
  }
  // A new main window, as after closing the program and starting it again.
  void restart() {
    // Destroys the old window before building the new one; plain assignment would construct the
    // second while the first still lived. Pointers and references into the old window are invalid
    // after this.
    dlg.reset();
    dlg = std::make_unique<CCelvaneDlg>();
    dlg->Create();
    dlg->show();
  }

  // Writes `text` as C:\in\<name>; returns its Windows path.
  std::string writeFile(const std::string& name, const std::string& text) {
    const std::string path = "C:\\in\\" + name;
    fs::create_directories(host(path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // path is returned.
    std::ofstream(host(path), std::ios::binary) << text;
    return path;
  }
  void open(const std::string& path) {
    // The answer must be queued before the command, because the file prompt takes it while the
    // command runs.
    prompts->fileAnswers.push_back(path);
    command(res::kIdFileOpen);
  }
  std::vector<double> plottedX() const {
    std::vector<double> v;
    for (const QPointF& p : dlg->m_ctrlGraph.points()) v.push_back(p.x());
    return v;
  }
  std::vector<double> plottedY() const {
    std::vector<double> v;
    for (const QPointF& p : dlg->m_ctrlGraph.points()) v.push_back(p.y());
    return v;
  }

  fs::path settings_;
  std::string previousSettings_;
};

TEST_F(InstrumentWindowTest, OpenShowsAJcampFileAndASpectrumTextInThePlot) {
  // Ordinates at YFACTOR 0.5 on an axis of FIRSTX 400, LASTX 415 and 16 points.
  const std::string jcampPath = writeFile("hand.ngs",
                                          "##TITLE=hand-made spectrum\r\n##JCAMP-DX=4.24\r\n##DATA TYPE=RAMAN SPECTRUM\r\n"
                                          "##XUNITS=1/CM\r\n##YUNITS=ARBITRARY UNITS\r\n##XFACTOR=1\r\n##YFACTOR=0.5\r\n"
                                          "##FIRSTX=400\r\n##LASTX=415\r\n##NPOINTS=16\r\n##XYDATA=(X++(Y..Y))\r\n"
                                          "400 10 20 30 40 50 60 70 80\r\n408 90 100 110 120 130 140 150 160\r\n##END=\r\n");
  // The text file has no title of its own, so its case expects the path as the name where the
  // JCAMP case expects the TITLE label.
  const std::string textPath = writeFile("plain.txt", pointsText(150.5, 0.75, sixteen(7, -2.5)));
  // The JCAMP axis steps by (415 - 400) / (16 - 1) = 1, and ordinates 10 to 160 times 0.5 give 5
  // to 80, which is sixteen(5, 5). The second data line starts at 408 because the first holds
  // eight ordinates.
  const struct {
    std::string path;
    std::string name;
    std::vector<double> x, y;
  } cases[] = {
      {jcampPath, "hand-made spectrum", sixteen(400, 1), sixteen(5, 5)},
      {textPath, textPath, sixteen(150.5, 0.75), sixteen(7, -2.5)},
  };
  for (const auto& c : cases) {
    // Both files go through the same window, so the second pass also shows that a new file
    // replaces the earlier curve.
    open(c.path);
    EXPECT_EQ(plottedX(), c.x) << c.path;
    EXPECT_EQ(plottedY(), c.y) << c.path;
    EXPECT_EQ(dlg->m_ctrlGraph.elementName().toStdString(), c.name);
    EXPECT_EQ(dlg->m_Tab1->curSel(), 0);
  }
  EXPECT_TRUE(prompts->messages.empty());
}

TEST_F(InstrumentWindowTest, OpenOfAMalformedFileSaysWhereAndLeavesThePlot) {
  open(writeFile("plain.txt", pointsText(150.5, 0.75, sixteen(7, -2.5))));
  open(writeFile("broken.ngs", "##TITLE=t\n##NPOINTS=2\n##XYPOINTS=(XY..XY)\n1 2\n3 four\n##END=\n"));
  // Three points are below the minimum of 16, and the message names the line where the file ended.
  open(writeFile("short.txt", pointsText(1, 1, {1, 2, 3})));
  ASSERT_EQ(prompts->messages.size(), 2u);
  EXPECT_NE(prompts->messages[0].text.find("broken.ngs is not valid JCAMP-DX: line 5"), std::string::npos)
      << prompts->messages[0].text;
  EXPECT_NE(prompts->messages[1].text.find("short.txt is not a spectrum: line 3: only 3 points"), std::string::npos)
      << prompts->messages[1].text;
  // The curve of the first, valid file is still there, so a failed open must not clear the plot
  // before the new file has been parsed.
  EXPECT_EQ(plottedY(), sixteen(7, -2.5));
}

TEST_F(InstrumentWindowTest, SaveAsOfAnAcquiredSpectrumWritesJcampDxThatReadsBackToItsPoints) {
  positionFirstOfThreeFields();
  click(res::kIdcSpectrum);
  // Calls the acquisition's timer handler directly instead of waiting for the event loop; one tick
  // yields one spectrum here.
  dlg->OnTimer(2);
  ASSERT_EQ(dlg->m_pageInformation.m_List->itemCount(), 1);
  // Column 3 of the list holds the acquired spectrum's file path, which the saved file then
  // carries as its TITLE.
  const std::string acquired = dlg->m_pageInformation.m_List->itemText(0, 3);
  const std::vector<double> x = plottedX(), y = plottedY();
  ASSERT_EQ(x.size(), 1581u);

  prompts->fileAnswers.push_back("C:\\export\\cell.txt");  // any name: the file is JCAMP-DX
  fs::create_directories(host("C:\\export"));
  command(res::kIdFileSaveAs);
  const reference_jcamp::File f = reference_jcamp::read(readFile(host("C:\\export\\cell.txt")));
  ASSERT_EQ(f.problem, "");
  EXPECT_EQ(f.labels.at("TITLE"), acquired);
  EXPECT_EQ(f.labels.at("$LASERWAVELENGTH"), "532.06");
  // Exact equality: the saved text must keep enough digits for the doubles to come back unchanged.
  EXPECT_EQ(f.x, x);
  EXPECT_EQ(f.y, y);

  // The same points as the acquisition's own spectrum file, which keeps six significant digits.
  std::istringstream lines(readFile(host(acquired)));
  double fx = 0, fy = 0;
  // Rounding to six significant digits changes a value by at most 5e-6 of itself, within the 1e-5
  // allowed; the extra 1e-9 keeps the tolerance above zero for ordinates of 0.
  for (std::size_t i = 0; i < x.size() && lines >> fx >> fy; ++i) {
    EXPECT_NEAR(f.x[i], fx, 1e-5 * std::abs(fx)) << i;
    EXPECT_NEAR(f.y[i], fy, 1e-5 * std::abs(fy) + 1e-9) << i;
  }
}

TEST_F(InstrumentWindowTest, FiltrationSmoothsTheShownSpectrum) {
  std::string text;
  // The bump of 35 equals the divisor of the filter weights, so the expected values are whole
  // numbers: 1000 - 3 = 997, 1000 + 12 = 1012 and 1000 + 17 = 1017.
  for (int i = 0; i < 16; ++i) text += std::to_string(600 + i) + "\t" + (i == 6 ? "1035" : "1000") + "\r\n";
  open(writeFile("impulse.txt", text));
  command(res::kIdAnalysisFiltration);
  // The five quadratic weights (-3, 12, 17, 12, -3) / 35 spread the 35 above the level; the
  // level itself stays.
  const std::vector<double> expected = {1000, 1000, 1000, 1000, 997,  1012, 1017, 1012,
                                        997,  1000, 1000, 1000, 1000, 1000, 1000, 1000};
  const std::vector<double> y = plottedY();
  ASSERT_EQ(y.size(), expected.size());
  for (std::size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(y[i], expected[i], 1e-9) << i;
  // Filtering changes ordinates only; the abscissae still start at 600.
  EXPECT_EQ(plottedX().front(), 600);
}

// Runs a command-line tool; its standard output.
std::string run(const std::string& command) {
  // Stays empty if the command cannot be started. The exit status is not looked at, so a failing
  // tool shows up in the caller's checks on the text or picture it should have produced.
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

TEST_F(InstrumentWindowTest, PrintWritesAPdfWithTheSpectrumsNameDetailsAndPlot) {
  const fs::path pdf = scratch_ / "printed.pdf";
  auto dialogs = std::make_shared<platform::ScriptedPrintDialogs>(pdf.string());
  auto previous = platform::setPrintDialogs(dialogs);
  std::string text;
  // Abscissae run from 500 to 500 + 2 * 199 = 898, the range the printed details must state. The
  // ordinates are a sawtooth between 1000 and 1570.
  for (int i = 0; i < 200; ++i) text += std::to_string(500 + 2 * i) + "\t" + std::to_string(1000 + (i % 20) * 30) + "\r\n";
  const std::string path = writeFile("printme.txt", text);
  open(path);
  command(res::kIdFilePage);
  command(res::kIdFilePrintSetup);
  command(res::kIdFilePrint);
  // Restored before the first ASSERT, which would return from the test and leave the scripted
  // dialogs installed for later ones.
  platform::setPrintDialogs(previous);
  EXPECT_EQ(dialogs->shown, (std::vector<std::string>{"page setup", "print setup", "print"}));
  ASSERT_TRUE(fs::exists(pdf));
  EXPECT_EQ(readFile(pdf).substr(0, 5), "%PDF-");

  // Read by another program: the text of the page and a picture of it.
  const std::string words = run("pdftotext -layout '" + pdf.string() + "' -");
  EXPECT_NE(words.find("printme.txt"), std::string::npos) << words;
  EXPECT_NE(words.find("200 points, 500.00 to 898.00 cm-1"), std::string::npos) << words;
  EXPECT_NE(words.find("Raman Spectrum"), std::string::npos) << words;  // the plot's caption
  // With -singlefile the tool adds only .png to the given name, hence page.png below. The quotes
  // keep the shell from splitting the paths.
  run("pdftoppm -r 40 -png -singlefile '" + pdf.string() + "' '" + (scratch_ / "page").string() + "'");
  QImage page(QString::fromStdString((scratch_ / "page.png").string()));
  ASSERT_FALSE(page.isNull());
  // Counts pixels within 8 levels of the plot colour in each channel. More than a twentieth of the
  // page must match, enough to tell a drawn plot from a few stray pixels.
  int plotArea = 0;
  for (int yy = 0; yy < page.height(); ++yy)
    for (int xx = 0; xx < page.width(); ++xx) {
      const QColor c = page.pixelColor(xx, yy);
      plotArea += std::abs(c.red() - 125) < 8 && std::abs(c.green() - 158) < 8 && std::abs(c.blue() - 192) < 8;
    }
  // The plot area's colour (125, 158, 192) covers a good part of the page's width.
  EXPECT_GT(plotArea, page.width() * page.height() / 20);
}

TEST_F(InstrumentWindowTest, PreviewDrawsThePageAndNothingShownMeansNothingToPrint) {
  const fs::path pdf = scratch_ / "preview.pdf";
  auto dialogs = std::make_shared<platform::ScriptedPrintDialogs>(pdf.string());
  auto previous = platform::setPrintDialogs(dialogs);
  // Nothing has been opened yet, so the command must stop with a message before any print dialog
  // appears.
  command(res::kIdFilePrint);
  EXPECT_TRUE(dialogs->shown.empty());
  ASSERT_EQ(prompts->messages.size(), 1u);
  EXPECT_NE(prompts->messages[0].text.find("no spectrum to print"), std::string::npos);
  open(writeFile("p.txt", pointsText(1, 1, sixteen(2, 1))));
  // The preview goes through the scripted dialogs as well and draws into the same PDF path, so the
  // file's existence shows that the page was rendered.
  command(res::kIdFilePrintPreview);
  platform::setPrintDialogs(previous);
  EXPECT_EQ(dialogs->shown, (std::vector<std::string>{"preview"}));
  EXPECT_TRUE(fs::exists(pdf));
}

// A printer that cannot be drawn on (here a PDF file in a folder that does not exist) is reported,
// not taken for a printed page.
TEST_F(InstrumentWindowTest, APrintThatCannotBeWrittenIsReported) {
  // Only the printout's folder is missing; the spectrum itself opens normally, so the single
  // message expected below comes from printing.
  const fs::path pdf = scratch_ / "no such folder" / "printed.pdf";
  auto dialogs = std::make_shared<platform::ScriptedPrintDialogs>(pdf.string());
  auto previous = platform::setPrintDialogs(dialogs);
  open(writeFile("p.txt", pointsText(1, 1, sixteen(2, 1))));
  command(res::kIdFilePrint);
  platform::setPrintDialogs(previous);
  EXPECT_FALSE(fs::exists(pdf));
  ASSERT_EQ(prompts->messages.size(), 1u);
  EXPECT_EQ(prompts->messages[0].text, "The spectrum could not be printed on " + pdf.string() + ".");
}

TEST_F(InstrumentWindowTest, TheStageTourTakesTheTimeItsMovesNeed) {
  acquisition::InstrumentSettings s;
  s.stageSpeedMmPerS = 0.125;  // 0.125 um per ms
  dlg->instrumentSettings_ = s;
  setCollectionNumber(1);
  // Three stored positions are set by hand in field 0, so the tour's distances, and with them the
  // waiting time, are known in advance.
  dlg->m_dFieldCells[0] = 3;
  const double positions[3][2] = {{30, -20}, {-50, 10}, {-50, 70}};
  for (int i = 0; i < 3; ++i) dlg->m_dPosX[0][i] = positions[i][0], dlg->m_dPosY[0][i] = positions[i][1];
  command(res::kIdCellMove);
  // The clock adds up the requested sleeps, so the difference is exactly what the tour waited.
  const std::int64_t before = clock->sleptMilliseconds();
  // The limit of five ticks makes a tour that does not finish fail at the status check below
  // instead of looping forever.
  for (int tick = 0; tick < 5 && dlg->Status() != "Spectrum acquisition finish"; ++tick) dlg->OnTimer(1);
  ASSERT_EQ(dlg->Status(), "Spectrum acquisition finish");
  // Each axis reads its status every 200 ms while it moves, then the stage settles 4000 ms:
  //   (0, 0) -> (30, -20):  X 240 ms -> 400, Y 160 ms -> 200, + 4000
  //   -> (-50, 10):         X 640 ms -> 800, Y 240 ms -> 400, + 4000
  //   -> (-50, 70):         X 0 ms   -> 0,   Y 480 ms -> 600, + 4000
  EXPECT_EQ(clock->sleptMilliseconds() - before, 4600 + 5200 + 4600);
  // The wait is a sum over both axes, since they move one after the other. The stage stays at the
  // last stored position when the tour ends.
  EXPECT_EQ(dlg->devices_.stage->position("X"), -50);
  EXPECT_EQ(dlg->devices_.stage->position("Y"), 70);
}

TEST_F(InstrumentWindowTest, SystemChangesTheDetectorModelAndItHoldsAfterARestart) {
  command(res::kIdParaSystem);
  InstrumentSettingsDialog& system = dlg->m_dlgSystem;
  ASSERT_TRUE(system.isVisible());
  EXPECT_EQ(system.itemText(InstrumentSettingsDialog::kIntegrationTimeBox), "1");
  EXPECT_EQ(system.itemText(InstrumentSettingsDialog::kStageSpeedBox), "1");
  EXPECT_FALSE(system.isChecked(InstrumentSettingsDialog::kDetectorModelCheck));

  // A stage speed of 0 would make a move endless, so OK must answer with a message and leave both
  // the dialog and the setting as they were.
  system.setItemText(InstrumentSettingsDialog::kStageSpeedBox, "0");
  qobject_cast<QAbstractButton*>(system.item(platform::kIdOk))->click();
  ASSERT_EQ(prompts->messages.size(), 1u);  // refused, the dialog stays
  EXPECT_TRUE(system.isVisible());
  EXPECT_EQ(dlg->instrumentSettings_.stageSpeedMmPerS, 1.0);

  system.setItemText(InstrumentSettingsDialog::kIntegrationTimeBox, "2.5");
  system.setItemText(InstrumentSettingsDialog::kStageSpeedBox, "0.5");
  system.setItemText(InstrumentSettingsDialog::kSeedBox, "77");
  // A click toggles the box, which was checked to be off above, so this turns the model on.
  qobject_cast<QAbstractButton*>(system.item(InstrumentSettingsDialog::kDetectorModelCheck))->click();
  qobject_cast<QAbstractButton*>(system.item(platform::kIdOk))->click();
  EXPECT_FALSE(system.isVisible());
  EXPECT_TRUE(dlg->instrumentSettings_.detectorModel);

  restart();
  // Bound after restart, because the settings belong to the window object and the earlier one has
  // been destroyed.
  const acquisition::InstrumentSettings& s = dlg->instrumentSettings_;
  EXPECT_TRUE(s.detectorModel);
  EXPECT_EQ(s.integrationTimeS, 2.5);
  EXPECT_EQ(s.stageSpeedMmPerS, 0.5);
  EXPECT_EQ(s.seed, 77u);
  // Opening the dialog again checks that its boxes are filled from the restored settings and not
  // from the defaults seen at the start.
  command(res::kIdParaSystem);
  EXPECT_TRUE(dlg->m_dlgSystem.isChecked(InstrumentSettingsDialog::kDetectorModelCheck));
  EXPECT_EQ(dlg->m_dlgSystem.itemText(InstrumentSettingsDialog::kIntegrationTimeBox), "2.5");
}

// The file number (1 to 60) and cell type (1 to 6) of the signal at stored position i of field 0.
struct CellOrigin {
  int file;
  int type;
};
// Turns the stored stage position into pixels, looks up the cell there and wraps its index over
// the 60 files. Cell 67 gives file 67 % 60 + 1 = 8 and type (8 - 1) % 6 + 1 = 2. The index i must
// be below the field's cell count.
CellOrigin originOf(CCelvaneDlg& dlg, int i) {
  const _sub_plate& field = dlg.m_SubPlate[0];
  const int cell = field.Get_Map(field.To_Pix_X(static_cast<float>(dlg.m_dPosX[0][i])),
                                 field.To_Pix_Y(static_cast<float>(dlg.m_dPosY[0][i])));
  const int file = cell % 60 + 1;
  return {file, (file - 1) % 6 + 1};
}

TEST_F(InstrumentWindowTest, WithTheDetectorModelOnAcquisitionsDifferAndIdentificationStillNamesTheType) {
  std::string unavailable, failure;
  auto db = testsupport::TestDatabase::create(testsupport::Backend::kSqlite, {}, &unavailable, &failure);
  ASSERT_TRUE(db) << failure << unavailable;
  // Each row's name is its file number, so the name identification returns can be turned back into
  // a type.
  for (int n = 1; n <= 60; ++n) {
    testsupport::DataRow row;
    row.id = "R-" + std::to_string(n);
    row.name = std::to_string(n);
    row.raman = readFile(projectRoot_ / "data" / "rm_signal" / (std::to_string(n) + ".txt"));
    ASSERT_TRUE(db->insertRow(row).ok());
  }
  acquisition::InstrumentSettings s;
  s.detectorModel = true;
  dlg->instrumentSettings_ = s;

  positionFirstOfThreeFields();
  // Both passes read three list rows, so the field must hold at least three cells.
  ASSERT_GE(dlg->m_dFieldCells[0], 3);
  std::vector<std::string> files;
  // Files i and i + 3 belong to the same cell, one from each pass, which is what the comparisons
  // below rely on.
  for (int run = 0; run < 2; ++run) {  // the same three cells twice
    click(res::kIdcSpectrum);
    for (int i = 0; i < 3; ++i) dlg->OnTimer(2);
    for (int i = 0; i < 3; ++i) files.push_back(dlg->m_pageInformation.m_List->itemText(i, 3));
  }
  ASSERT_EQ(files.size(), 6u);
  ASSERT_TRUE(dlg->m_Database.open(db->connectString()).ok());
  for (int i = 0; i < 3; ++i) {
    const std::string first = readFile(host(files[i])), second = readFile(host(files[i + 3]));
    // Same cell, different bytes: the detector model must not repeat its noise from one
    // acquisition to the next.
    EXPECT_NE(first, second) << files[i];
    const CellOrigin origin = originOf(*dlg, i);
    const std::string stored = readFile(projectRoot_ / "data" / "rm_signal" / (std::to_string(origin.file) + ".txt"));
    // The recording must also differ from the reference file it derives from, otherwise
    // identification would just be matching a copy.
    EXPECT_NE(first, stored);

    for (const std::string& file : {files[i], files[i + 3]}) {
      prompts->fileAnswers.push_back(file);
      dlg->setChecked(res::kIdcEuclidean, true);
      click(res::kIdcIdentify);
      ASSERT_EQ(dlg->Status(), "Prompt: Finish!");
      const int named = std::atoi(dlg->m_ListResult->itemText(0, 1).c_str());
      // Another file of the same type counts as correct: for origin file 2, a result of 14 passes,
      // since (14 - 1) % 6 + 1 is also 2.
      EXPECT_EQ((named - 1) % 6 + 1, origin.type) << file << " of file " << origin.file << " named " << named;
      EXPECT_GT(std::atof(dlg->m_ListResult->itemText(0, 2).c_str()), 0.0);  // no byte copy any more
    }
  }
}

}  // namespace

namespace {

TEST_F(InstrumentWindowTest, RecordingAndIdentificationReadTheInstrumentsOwnFiles) {
  std::string unavailable, failure;
  auto db = testsupport::TestDatabase::create(testsupport::Backend::kSqlite, {}, &unavailable, &failure);
  ASSERT_TRUE(db) << failure << unavailable;
  // All values are multiples of 0.25, so the six decimals of "%f" hold them without loss, and the
  // series runs into negative numbers.
  const std::vector<double> y = sixteen(10.25, -13.25);
  open(writeFile("three.txt", pointsText(400.5, 1.25, y)));
  fs::create_directories(host("C:\\rec"));
  // The saved spectrum is the only file in this folder, which is why the update below reports a
  // single inserted row.
  prompts->fileAnswers.push_back("C:\\rec\\three.ngs");
  command(res::kIdFileSaveAs);
  ASSERT_TRUE(fs::exists(host("C:\\rec\\three.ngs")));

  ASSERT_TRUE(dlg->m_Database.open(db->connectString()).ok());
  // The update handler takes these from globals: the folder to read and the parts of the row's id,
  // which comes back as W1-1 in the result list.
  T_ID = 1;
  DB_WID = "W1";
  Pname = "C:\\rec";
  click(res::kIdcUpdate);
  ASSERT_EQ(dlg->Status(), "Prompt: Successful insert 1 data");
  const auto rows = db->readRows("select Raman from data");
  // Stops here on a wrong row count, since the next check indexes the first row.
  ASSERT_EQ(rows.size(), 1u);
  // Stored as the workstation's spectrum text, numbers as "%f".
  std::string expected;
  for (std::size_t i = 0; i < y.size(); ++i) {
    char line[64];
    // The first line is 400.500000, a tab and 10.250000: the stored text is rebuilt from the
    // points and is not a copy of the JCAMP file.
    std::snprintf(line, sizeof line, "%f\t%f\r\n", 400.5 + 1.25 * static_cast<double>(i), y[i]);
    expected += line;
  }
  EXPECT_EQ(rows[0][0], expected);

  prompts->fileAnswers.push_back("C:\\rec\\three.ngs");
  dlg->setChecked(res::kIdcEuclidean, true);
  click(res::kIdcIdentify);
  EXPECT_EQ(dlg->Status(), "Prompt: Finish!");
  EXPECT_EQ(dlg->m_ListResult->itemText(0, 0), "W1-1");
  // The file is compared with a row made from the same points, so the distance is zero to all six
  // printed decimals.
  EXPECT_EQ(dlg->m_ListResult->itemText(0, 2), "0.000000");
}

}  // namespace

namespace {

TEST_F(InstrumentWindowTest, RealTimeAcquisitionTakesTheSignalWhereTheStageStandsAndItsIntegrationTime) {
  positionFirstOfThreeFields();
  ASSERT_GE(dlg->m_dFieldCells[0], 1);
  command(res::kIdCellMove);
  dlg->OnTimer(1);  // the stage goes to stored position 0 of field 0
  const double x = dlg->m_dPosX[0][0], y = dlg->m_dPosY[0][0];
  // Checks that the stage really stands on the stored position, because the signal expected below
  // is looked up by those coordinates.
  ASSERT_EQ(dlg->devices_.stage->position("X"), x);
  ASSERT_EQ(dlg->devices_.stage->position("Y"), y);

  // Half a second falls between two 200 ms polls, so the wait rounds up to the poll at 600 ms plus
  // the pause that follows it.
  dlg->setItemText(res::kIdcRtdTime, "0.5");
  dlg->OnBnClickedRtdspectrum();  // the button is hidden in the window; its handler runs the same
  ASSERT_EQ(dlg->m_nRunState, RUN_REALTIME);
  const std::int64_t before = clock->sleptMilliseconds();
  dlg->OnTimer(3);
  // Asked every 200 ms, pausing after each answer: not ready at 0, 200 and 400 ms, ready at 600.
  EXPECT_EQ(clock->sleptMilliseconds() - before, 4 * 200);

  // With the detector model left off, the acquired curve must equal the field's stored signal at
  // this position point for point.
  const _rm_signal stored = dlg->m_SubPlate[0].Get_RM(static_cast<float>(x), static_cast<float>(y));
  const std::vector<double> shown = plottedY();
  // The length is settled first, so the loop cannot index past the stored dots.
  ASSERT_EQ(shown.size(), _rm_signal::kPoints);
  for (std::size_t i = 0; i < shown.size(); ++i) ASSERT_EQ(shown[i], stored.dots[i].y) << i;
  EXPECT_EQ(plottedX().front(), stored.dots[0].x);
}

TEST_F(InstrumentWindowTest, SaveAsWithNothingShownSaysSoAndWritesNothing) {
  fs::create_directories(host("C:\\export"));
  // An answer is waiting for the file prompt, so if the command did ask for a name it would have
  // somewhere to write, and the missing file proves it wrote nothing.
  prompts->fileAnswers.push_back("C:\\export\\none.ngs");
  command(res::kIdFileSaveAs);
  EXPECT_FALSE(fs::exists(host("C:\\export\\none.ngs")));
  ASSERT_EQ(prompts->messages.size(), 1u);
  EXPECT_NE(prompts->messages[0].text.find("no spectrum to save"), std::string::npos);
  EXPECT_EQ(clock->sleptMilliseconds(), 0);  // answered at once, no wait for one to come
}

}  // namespace
