// The simulated spectrometer and stage, against a stand-in of the workstation and a fake clock.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "acquisition/simulated_spectrometer.h"
#include "acquisition/simulated_stage.h"
#include "platform/widgets/clock.h"
#include "tests/formats/reference_reader.h"
#include "tests/support/comma_locale.h"
#include "tests/doubles/fake_clock.h"

namespace {

using acquisition::SimulatedSpectrometer;
using acquisition::SimulatedStage;
using acquisition::SpectrumData;
using acquisition::Variant;

// The workstation as a stand-in: a fixed signal under the laser (its intensities tell where the
// laser was), a plot that records what it shows, messages and print requests kept.
struct StubHost : acquisition::InstrumentHost {
  acquisition::SignalUnderLaser signalAt(double x, double y) override {
    asked.emplace_back(x, y);
    acquisition::SignalUnderLaser s;
    s.x = {100, 200, 300};
    // The first two intensities are the position asked for, so a spectrum's own values show where
    // it was taken: at (12.5, -4) they are 12.5, -4 and 7.
    s.y = {x, y, 7};
    s.cell = 3;
    return s;
  }
  void show(const SpectrumData& s) override {
    shown.push_back(s);
    // Rises with every curve put on the plot, here and in drawElsewhere, so two equal readings
    // mean that the same curve is still up.
    ++generation;
    plot = s;
  }
  std::uint64_t plotGeneration() override { return generation; }
  SpectrumData plotted() override { return plot; }
  void report(const std::string& m) override { messages.push_back(m); }
  // A null spectrum is recorded as "-", which keeps a print without an active spectrum apart from
  // one with a name.
  void print(int mode, const SpectrumData* s) override { prints.emplace_back(mode, s ? s->name : "-"); }
  void openSettings() override { ++settingsOpened; }

  // Another part of the program draws a curve.
  void drawElsewhere(const std::string& name, std::vector<double> x, std::vector<double> y) {
    // Changes the plot without adding to shown, which therefore lists only the curves that came
    // through show().
    ++generation;
    plot = SpectrumData{};
    plot.name = name;
    plot.x = std::move(x);
    plot.y = std::move(y);
  }

  std::vector<std::pair<double, double>> asked;
  std::vector<SpectrumData> shown;
  std::uint64_t generation = 0;
  SpectrumData plot;
  std::vector<std::string> messages;
  std::vector<std::pair<int, std::string>> prints;
  int settingsOpened = 0;
};

class SimulatedDevicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clock = std::make_shared<platform::FakeClock>();
    previous = platform::setClock(clock);
    // The process id in the name keeps test programs running at the same time out of each other's
    // folder, which TearDown deletes whole.
    folder = std::filesystem::temp_directory_path() / ("celvane-instrument-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    platform::setClock(previous);
    std::filesystem::remove_all(folder);
  }
  std::string write(const std::string& name, const std::string& text) {
    const std::filesystem::path p = folder / name;
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the path is returned. An existing file of that name is replaced.
    std::ofstream(p, std::ios::binary) << text;
    // The instrument is given paths with a drive letter, while the tests open the same file
    // through folder without one.
    return "Z:" + p.string();
  }

  std::shared_ptr<platform::FakeClock> clock;
  std::shared_ptr<platform::Clock> previous;
  std::filesystem::path folder;
  StubHost host;
  // Declared before the stage and the instrument, which are built from it. Tests assign new values
  // to this same object afterwards and expect both to follow.
  acquisition::InstrumentSettings settings;
  std::shared_ptr<SimulatedStage> stage = std::make_shared<SimulatedStage>(settings);
  // Shares the stage with the tests: moving the stage decides the position at which the next
  // acquisition asks for its signal.
  SimulatedSpectrometer instrument{&host, settings, stage};
};

TEST_F(SimulatedDevicesTest, AnAcquisitionIsReadyOnceItsIntegrationTimeHasPassed) {
  EXPECT_EQ(instrument.getAcqId(), 0);  // none yet
  stage->moveMotor("X", 12.5, "", 0);
  stage->moveMotor("Y", -4, "", 0);
  // Gives both axes time to arrive, so the signal is asked for at the targets and not at a point
  // on the way.
  clock->advance(60000);
  ASSERT_EQ(instrument.acq(5, 1.5, 2, 0, 0), 0);  // two accumulations of 1.5 s
  // 2 x 1.5 s are 3000 ms: at 2999 the id is still 0, and one millisecond later it is there.
  clock->advance(2999);
  EXPECT_EQ(instrument.getAcqId(), 0);
  clock->advance(1);
  const std::int32_t id = instrument.getAcqId();
  ASSERT_GT(id, 0);
  EXPECT_EQ(instrument.getAcqId(), id);  // until the next acquisition
  // Asking for the id twice must not measure twice; the host was asked for one signal only.
  ASSERT_EQ(host.asked.size(), 1u);
  EXPECT_EQ(host.asked[0], std::make_pair(12.5, -4.0));
  Variant v;
  ASSERT_EQ(instrument.getValue(id, "XYData", &v), 0);
  // XYData alternates axis value and intensity, so three points give six numbers.
  EXPECT_EQ(v, Variant::arrayOfDoubles({100, 12.5, 200, -4, 300, 7}));  // the model is off
  EXPECT_EQ(instrument.dataSet(id)->integrationTimeS, 3.0);
  instrument.acq(5, 0, 1, 0, 0);  // no time of its own: the settings' 1 s
  // A running acquisition hides the id of the finished one: the answer is 0 again until the new
  // spectrum is ready.
  EXPECT_EQ(instrument.getAcqId(), 0);
  clock->advance(1000);
  EXPECT_GT(instrument.getAcqId(), id);
}

TEST_F(SimulatedDevicesTest, ASpectrumIsNamedAfterItsPositionWithDecimalPointsOnEveryDesktop) {
  for (const char* locale : testsupport::kCommaLocales) {
    const testsupport::CommaLocale comma(locale);
    // An empty problem means the comma locale is in force; without it the name check would pass
    // without testing anything.
    ASSERT_EQ(comma.problem(), "");
    stage->moveMotor("X", 12.5, "", 0);
    stage->moveMotor("Y", -4.125, "", 0);
    clock->advance(60000);
    ASSERT_EQ(instrument.acq(5, 1, 1, 0, 0), 0);
    clock->advance(1000);
    const std::int32_t id = instrument.getAcqId();
    ASSERT_GT(id, 0);
    // -4.125 lies exactly between two hundredths and is representable in binary, so rounding to
    // even gives -4.12 and not -4.13.
    EXPECT_EQ(instrument.dataSet(id)->name, "Acquisition at X=12.50, Y=-4.12") << locale;
  }
}

TEST_F(SimulatedDevicesTest, TheStageMovesAtItsSpeedAndReportsMovingUntilThere) {
  acquisition::InstrumentSettings s;
  s.stageSpeedMmPerS = 0.5;  // 0.5 um per ms
  // Assigned after the stage was built, so the speed has to be read from the shared settings when
  // a move is made.
  settings = s;
  ASSERT_EQ(stage->moveMotor("X", 100, "", 0), 0);  // 200 ms
  EXPECT_EQ(stage->getMotorStatus("X", 0), 1);
  EXPECT_EQ(stage->getMotorStatus("Y", 0), 0);
  clock->advance(50);
  // 50 ms at 0.5 um per ms are 25 um: the position is interpolated during the move and does not
  // jump at its end.
  EXPECT_DOUBLE_EQ(stage->position("X"), 25);
  // 199 ms of the 200 have passed, so the axis still reports moving; the next millisecond ends the
  // move.
  clock->advance(149);
  EXPECT_EQ(stage->getMotorStatus("X", 0), 1);
  clock->advance(1);
  EXPECT_EQ(stage->getMotorStatus("X", 0), 0);
  EXPECT_DOUBLE_EQ(stage->position("X"), 100);
  EXPECT_EQ(stage->moveMotor("X", -30, "", 1), 0);  // relative: to 70 in 60 ms
  EXPECT_EQ(stage->moveMotor("Y", 1.0, "", 10), 0);  // preparation: no move
  EXPECT_EQ(stage->getMotorStatus("Y", 0), 0);
  clock->advance(60);
  EXPECT_EQ(stage->getMotorStatus("X", 0), 0);
  EXPECT_DOUBLE_EQ(stage->position("X"), 70);
  // An unknown axis and an unknown mode are both refused with -1.
  EXPECT_EQ(stage->moveMotor("W", 1, "", 0), -1);
  EXPECT_EQ(stage->moveMotor("X", 1, "", 4), -1);
}

TEST_F(SimulatedDevicesTest, TheActiveSpectrumIsWhatThePlotShows) {
  EXPECT_EQ(instrument.getActiveData("Spectrum"), 0);  // nothing ever shown
  const std::int32_t a = instrument.addDataSet({"a", {1, 2}, {3, 4}});
  const std::int32_t b = instrument.addDataSet({"b", {1, 2}, {5, 6}});
  // Command 0 draws the data set and makes it the active one; command 7 below only makes it
  // active, so shown stays at one entry.
  EXPECT_EQ(instrument.exec(a, 0, nullptr), 0);
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].name, "a");
  EXPECT_EQ(instrument.getActiveData("Spectrum"), a);
  EXPECT_EQ(instrument.exec(b, 7, nullptr), 0);  // active without being drawn
  EXPECT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(instrument.getActiveData("Spectrum"), b);

  host.drawElsewhere("C://Spectrum//9-5-3.txt", {10, 11, 12}, {7, 8, 9});  // e.g. a record shown
  // A curve the instrument did not draw is taken in as a new data set with a higher id. While the
  // plot stays unchanged, asking again returns that id and adds no second copy.
  const std::int32_t captured = instrument.getActiveData("Spectrum");
  EXPECT_GT(captured, b);
  EXPECT_EQ(instrument.getActiveData("Spectrum"), captured);  // taken in once
  Variant v;
  instrument.getValue(captured, "Data", &v);
  EXPECT_EQ(v, Variant::arrayOfDoubles({7, 8, 9}));
  instrument.getValue(captured, "Title", &v);
  EXPECT_EQ(v.toString(), "C://Spectrum//9-5-3.txt");
  // An unknown kind of data gives -1, whereas 0 means that the kind is known but nothing is
  // active.
  EXPECT_EQ(instrument.getActiveData("Image"), -1);
  EXPECT_EQ(instrument.exec(999, 0, nullptr), -1);
  EXPECT_EQ(instrument.exec(a, 3, nullptr), -1);
}

TEST_F(SimulatedDevicesTest, SaveWritesJcampDxWithItsInformationAndLoadReadsItBack) {
  // Sixteen points, the fewest a spectrum file holds, on an uneven axis.
  SpectrumData s{"cell 4", {100.25, 101.5, 103.0}, {1500.5, -2, 1e6}};
  // Adds thirteen points to the three above. The axis keeps rising, from 103 to 104.890625 at i =
  // 3, with steps that grow.
  for (int i = 3; i < 16; ++i) {
    s.x.push_back(100.25 + 1.5 * i + 0.015625 * i * i);
    s.y.push_back(1000.125 * i);
  }
  s.laserWavelengthNm = 532.06;
  s.integrationTimeS = 2;
  s.acquiredAt = 1797599107;  // 2026-12-18 13:05:07 UTC
  const std::int32_t id = instrument.addDataSet(s);
  instrument.putDataInfo(id, "Acq", "Filter", "0.3");
  // Replaces the wavelength of 532.06 set above: the saved label and the spectrum loaded back both
  // have to say 785.
  instrument.putDataInfo(id, "Acq", "Laser", "785");
  EXPECT_EQ(instrument.putDataInfo(4711, "Acq", "Filter", "0.3"), -1);
  // Creates an empty file just to get its path in drive form; save then fills it. The .txt ending
  // does not keep save from writing JCAMP-DX.
  const std::string path = write("any-name.txt", "");
  ASSERT_EQ(instrument.save(id, QString::fromStdString(path), ""), 0);

  std::ifstream in(folder / "any-name.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // Read with the tests' own reader first, so an error that save and load had in common would
  // still show.
  reference_jcamp::File f = reference_jcamp::read(text.str());
  ASSERT_EQ(f.problem, "") << text.str();
  EXPECT_EQ(f.labels["TITLE"], "cell 4");
  EXPECT_EQ(f.labels["DATATYPE"], "RAMAN SPECTRUM");
  EXPECT_EQ(f.labels["$LASERWAVELENGTH"], "785");
  EXPECT_EQ(f.labels["$ACQUISITIONTIME"], "2");
  EXPECT_EQ(f.labels["LONGDATE"], "2026/12/18 13:05:07");
  EXPECT_EQ(f.labels["$ACQFILTER"], "0.3");
  EXPECT_EQ(f.x, s.x);
  EXPECT_EQ(f.y, s.y);

  const std::int32_t again = instrument.load(QString::fromStdString(path));
  ASSERT_GT(again, id);
  const SpectrumData* back = instrument.dataSet(again);
  EXPECT_EQ(back->name, "cell 4");
  EXPECT_EQ(back->x, s.x);
  EXPECT_EQ(back->y, s.y);
  EXPECT_EQ(back->laserWavelengthNm, 785);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(SimulatedDevicesTest, LoadReadsSpectrumTextAndRefusesWhatIsNoSpectrum) {
  // Separators and line ends of every kind; the points after the first three are 103..115, 0.
  std::string text = "100.5\t12\r\n\r\n101 -3.25\n102,1e3\r";
  // Thirteen lines, 103 to 115, bring the text to the sixteen points needed and add the semicolon
  // as a separator.
  for (int x = 103; x < 116; ++x) text += std::to_string(x) + "; 0\n";
  const std::int32_t id = instrument.load(QString::fromStdString(write("a.txt", text)));
  ASSERT_GT(id, 0) << (host.messages.empty() ? "" : host.messages[0]);
  ASSERT_EQ(instrument.dataSet(id)->x.size(), 16u);
  EXPECT_EQ(std::vector<double>(instrument.dataSet(id)->x.begin(), instrument.dataSet(id)->x.begin() + 4),
            (std::vector<double>{100.5, 101, 102, 103}));
  EXPECT_EQ(std::vector<double>(instrument.dataSet(id)->y.begin(), instrument.dataSet(id)->y.begin() + 4),
            (std::vector<double>{12, -3.25, 1000, 0}));

  const struct {
    const char* text;
    const char* says;
  } bad[] = {
      {"100\t1\n101\tx\n", "line 2"},
      {"##TITLE=t\n##XYPOINTS=(XY..XY)\n1 2\n", "line 3: the block has no ##END="},
      {"", "line 1: the file holds no text"},
  };
  for (const auto& b : bad) {
    // Cleared before each load, so a size of 1 proves that this very refusal was reported, and
    // once only.
    host.messages.clear();
    EXPECT_EQ(instrument.load(QString::fromStdString(write("bad.ngs", b.text))), -1) << b.text;
    ASSERT_EQ(host.messages.size(), 1u) << b.text;
    EXPECT_NE(host.messages[0].find(b.says), std::string::npos) << host.messages[0];
  }
  host.messages.clear();
  EXPECT_EQ(instrument.load(QString::fromStdString("Z:" + (folder / "missing.ngs").string())), -1);
  EXPECT_EQ(host.messages.size(), 1u);
  // Starts out holding a number, so finding it empty afterwards shows that a failed getValue
  // clears the result.
  Variant v(std::int32_t{3});
  EXPECT_EQ(instrument.getValue(-1, "XYData", &v), -1);
  EXPECT_TRUE(v.isEmpty());
}

TEST_F(SimulatedDevicesTest, FilterSmoothsIntoANewDataSetThatIsShown) {
  // An impulse away from the ends (whose windows would take it in) spreads into the weights.
  std::vector<double> x, y(13, 0.0);
  for (int i = 0; i < 13; ++i) x.push_back(i);
  // The five-point smoothing weights are -3, 12, 17, 12, -3 divided by their sum 35, so an impulse
  // of 35 turns into exactly these whole numbers around index 6.
  y[6] = 35;
  const std::int32_t id = instrument.addDataSet({"spike", x, y});
  Variant five(std::int32_t{5});
  const std::int32_t smoothed = instrument.treat(id, "Filter", 0, nullptr, &five, &five, &five, &five, &five);
  ASSERT_GT(smoothed, id);
  ASSERT_EQ(host.shown.size(), 1u);
  const std::vector<double> expected{0, 0, 0, 0, -3, 12, 17, 12, -3, 0, 0, 0, 0};
  ASSERT_EQ(host.shown[0].y.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(host.shown[0].y[i], expected[i], 1e-9) << i;
  EXPECT_EQ(instrument.getActiveData("Spectrum"), smoothed);
  EXPECT_EQ(instrument.dataSet(id)->y, y);  // the original stays
  // An unknown treatment is refused with -1.
  EXPECT_EQ(instrument.treat(id, "Baseline", 0, nullptr, &five, &five, &five, &five, &five), -1);
}

TEST_F(SimulatedDevicesTest, PrintHandsOverTheActiveSpectrumAndConfigurationOpensTheDialog) {
  // Nothing is active yet, so the host gets a null spectrum, recorded as "-". The mode is handed
  // over unchanged in all three calls.
  instrument.print(1);
  instrument.exec(instrument.addDataSet({"shown", {1}, {2}}), 0, nullptr);
  instrument.print(3);
  instrument.print(0);
  EXPECT_EQ(host.prints, (std::vector<std::pair<int, std::string>>{{1, "-"}, {3, "shown"}, {0, "shown"}}));
  instrument.loadConfig("", 0);
  instrument.loadConfig("", 2);
  // Just one of the two calls may open the dialog, as the last argument decides.
  EXPECT_EQ(host.settingsOpened, 1);
}

TEST_F(SimulatedDevicesTest, WithTheDetectorModelOnAcquisitionsOfOneSpotDifferAndRepeatPerSlide) {
  acquisition::InstrumentSettings s;
  s.detectorModel = true;
  settings = s;
  // Runs one acquisition of 1 s to its end and returns a copy of its intensities, so the vectors
  // stay comparable after later acquisitions.
  auto acquire = [&] {
    instrument.acq(5, 1, 1, 0, 0);
    clock->advance(1000);
    return instrument.dataSet(instrument.getAcqId())->y;
  };
  stage->moveMotor("X", 3000, "", 0);
  clock->advance(10000);
  instrument.newSlide(42);
  // The two initializers run from left to right, so first really is the earlier acquisition. They
  // differ because the detector model adds its own variation to the same signal.
  const std::vector<double> first = acquire(), second = acquire();
  EXPECT_NE(first, second);
  // The same slide number starts the variation over, so the acquisitions repeat in their order;
  // exchanging the two checks below would compare the wrong pairs.
  instrument.newSlide(42);
  EXPECT_EQ(acquire(), first);
  EXPECT_EQ(acquire(), second);
}

}  // namespace
