// The runs driven without a main window: the workflow over a WorkflowData of the test's own and a
// stand-in host, with the simulated camera and recording stand-ins behind both instrument controls.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "acquisition/acquisition_run.h"
#include "acquisition/ngsactivexctrl3.h"
#include "acquisition/positioning.h"
#include "acquisition/run_timer.h"
#include "acquisition/simulated_devices.h"
#include "acquisition/specimen_build.h"
#include "acquisition/stage_tour.h"
#include "platform/widgets/paths.h"
#include "settings/settings.h"
#include "tests/doubles/fake_clock.h"
#include "tests/doubles/recording_instrument.h"

namespace {

namespace fs = std::filesystem;
using acquisition::RecordingInstrument;

// The window as the runs see it, keeping what they show.
class StandInHost : public acquisition::WorkflowHost {
 public:
  // Both constructor arguments of a control are the same recorder, so whatever the control passes
  // on through either one ends up in a single call list. The recorders must stay declared above
  // the controls: members are initialized in declaration order, and a control built first would be
  // handed a pointer not yet constructed.
  StandInHost() : stage_(instrument, instrument), spectrometer_(spectrometer, spectrometer) {}

  CNgsactivexctrl3& stageControl() override { return stage_; }
  CNgsactivexctrl3& spectrometerControl() override { return spectrometer_; }
  acquisition::Camera& camera() override { return *devices_.camera; }
  void setRunStatus(const std::string& text) override { statuses.push_back(text); }
  void showPositionList(const std::string& text) override { positionList = text; }
  void showOnVideoPage(const std::string& path) override { videoPage.push_back(path); }
  void showMeasuredCell(const acquisition::MeasuredCell& cell) override {
    cells.push_back(cell);
    // Copies the intensities into a vector of their own, so plotted[row] belongs to cells[row] and
    // can still be compared after the run has ended.
    plotted.emplace_back(cell.spectrumY, cell.spectrumY + cell.points);
  }
  acquisition::RealtimeRequest realtimeRequest() override { return {"0.5", 2}; }
  void realtimeStopped() override {}
  void showRunProgress(const std::string& what, int done, int total) override {
    progress = what + " " + std::to_string(done) + " of " + std::to_string(total);
  }
  void hideRunProgress() override { progress.clear(); }

  std::shared_ptr<RecordingInstrument> instrument = std::make_shared<RecordingInstrument>();
  std::shared_ptr<RecordingInstrument> spectrometer = std::make_shared<RecordingInstrument>();
  std::vector<std::string> statuses;
  std::string positionList;
  std::vector<std::string> videoPage;
  std::vector<acquisition::MeasuredCell> cells;
  std::vector<std::vector<double>> plotted;
  std::string progress;

 private:
  acquisition::InstrumentSettings settings_;
  // Its initializer reads settings_, which therefore has to stay declared before it.
  acquisition::Devices devices_ = acquisition::simulatedDevices(nullptr, settings_);
  CNgsactivexctrl3 stage_, spectrometer_;
};

// Gives each test fresh workflow data, a fresh host and a clock that moves only as the test or the
// code under test moves it, installed for the whole process and taken out again afterwards.
class RunWithoutWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data paths are relative, so the working directory decides whether the signals can be
    // found at all.
    if (!fs::exists("data/base.txt")) GTEST_SKIP() << "run from the project root";
    resetSettings();
    clock = std::make_shared<platform::FakeClock>();
    previousClock = platform::setClock(clock);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when no clock was installed and previousClock is
    // still null.
    if (previousClock) platform::setClock(previousClock);
    resetSettings();
  }
  // Ticks every timer, the clock moved on a second first, until the run ends; the ticks taken.
  int runToItsEnd(int maxTicks) {
    // The count starts at 1 and includes the tick that ended the run. Timers are ticked in the
    // order 1 to 5, and those after the one that reports the end get no further tick.
    for (int tick = 1; tick <= maxTicks; ++tick) {
      clock->advance(1000);
      for (int timer = 1; timer <= 5; ++timer)
        if (acquisition::runTimerTick(data, host, timer).ended) return tick;
    }
    // One more than allowed marks a run that never ended: runToItsEnd(5) then gives 6, which no
    // finished run can return.
    return maxTicks + 1;
  }

  std::shared_ptr<platform::FakeClock> clock;
  std::shared_ptr<platform::Clock> previousClock;
  acquisition::WorkflowData data;
  StandInHost host;
};

std::string readFile(const std::string& windowsPath) {
  // Binary mode keeps the line ends as they are stored, since the caller compares the text
  // character for character with toText().
  std::ifstream in(platform::toHostPath(windowsPath), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The texts of the sixty cell signals and the background, as a spectrum file holds them.
std::set<std::string> knownSignalTexts() {
  std::set<std::string> texts{_rm_signal("data\\base.txt").toText()};
  for (int n = 1; n <= 60; ++n) texts.insert(_rm_signal("data\\rm_signal\\" + std::to_string(n) + ".txt").toText());
  return texts;
}

TEST_F(RunWithoutWindow, ASpecimenIsPositionedAndMeasuredCellByCell) {
  Cell_Number = 60;
  C_Number = 2;
  ASSERT_TRUE(acquisition::buildSpecimen(data, host));
  EXPECT_EQ(data.m_strImagePath, "C://Picture//Picture-13-5-7.bmp");
  EXPECT_TRUE(fs::exists(platform::toHostPath(data.m_strImagePath)));

  acquisition::startPositioning(data);
  // Two fields are positioned in two ticks; the limit of 5 only keeps a run that does not end from
  // looping on.
  EXPECT_EQ(runToItsEnd(5), 2);
  EXPECT_EQ(host.statuses.back(), "Position finish");
  EXPECT_EQ(data.m_nRunState, RUN_IDLE);
  EXPECT_EQ(host.videoPage, std::vector<std::string>{"C://Picture//Picture-13-5-8.bmp"}) << "field 1, shown";
  // The counts are kept as doubles. Both fields must hold cells, or the row arithmetic below would
  // never cross from field 0 to field 1.
  const int stored0 = static_cast<int>(data.m_dFieldCells[0]);
  const int stored = stored0 + static_cast<int>(data.m_dFieldCells[1]);
  ASSERT_GT(stored0, 0);
  ASSERT_GT(stored, stored0);
  std::string expectedList;
  for (int k = 0; k < stored; ++k) {
    // Turns the running row into field and index. With stored0 = 3, row 2 is field 0, index 2, and
    // row 3 is field 1, index 0.
    const int f = k < stored0 ? 0 : 1, i = k < stored0 ? k : k - stored0;
    char line[96];
    std::snprintf(line, sizeof line, "X = %f, Y= %f\r\n", data.m_dPosX[f][i], data.m_dPosY[f][i]);
    expectedList += line;
  }
  EXPECT_EQ(host.positionList, expectedList);

  acquisition::startAcquisitionRun(data);
  // This single tick of timer 2 measures the first cell, which is why the run then ends after
  // stored - 1 further ticks and not after stored.
  acquisition::runTimerTick(data, host, 2);
  EXPECT_EQ(host.progress, "Spectrum 1 of " + std::to_string(stored));
  EXPECT_EQ(runToItsEnd(stored), stored - 1);
  EXPECT_EQ(host.statuses.back(), "Spectrum acquisition finish");
  EXPECT_EQ(data.m_nRunState, RUN_FINISHED);
  EXPECT_TRUE(host.progress.empty()) << "the progress goes with the run";
  // Fatal on a mismatch, because the loop below indexes host.cells by row.
  ASSERT_EQ(static_cast<int>(host.cells.size()), stored);
  const std::set<std::string> known = knownSignalTexts();
  for (int row = 0; row < stored; ++row) {
    const acquisition::MeasuredCell& cell = host.cells[row];
    const int f = row < stored0 ? 0 : 1, i = row < stored0 ? row : row - stored0;
    EXPECT_EQ(cell.row, row);
    EXPECT_EQ(cell.x, data.m_dPosX[f][i]);
    EXPECT_EQ(cell.y, data.m_dPosY[f][i]);
    const std::string text = readFile(cell.spectrumPath);
    EXPECT_EQ(known.count(text), 1u) << cell.spectrumPath << " is no stored signal";
    // The plotted intensities are the file's, which prints them with six significant digits.
    const std::vector<double>& shown = host.plotted[row];
    ASSERT_EQ(shown.size(), 1581u);
    std::istringstream lines(text);
    double fileX = 0, fileY = 0;
    // Rounding to six significant digits shifts a value by at most 5 parts in a million, within
    // the relative 1e-5; the 1e-9 leaves room where the file holds 0.
    for (std::size_t p = 0; p < shown.size() && lines >> fileX >> fileY; ++p)
      ASSERT_NEAR(shown[p], fileY, 1e-5 * std::abs(fileY) + 1e-9) << cell.spectrumPath << " point " << p;
    EXPECT_TRUE(fs::exists(platform::toHostPath(cell.imagePath))) << cell.imagePath;
  }
  EXPECT_TRUE(host.instrument->calls.empty()) << "no run so far moved the stage";
  EXPECT_TRUE(host.spectrometer->calls.empty()) << "the acquisition run measures without the control's operations";
}

TEST_F(RunWithoutWindow, ATourMovesTheStageThroughTheControlToEveryStoredPosition) {
  C_Number = 2;
  // The positions are entered by hand, one in field 0 and two in field 1, so the tour needs no
  // specimen and no positioning run before it.
  data.m_dFieldCells[0] = 1;
  data.m_dFieldCells[1] = 2;
  data.m_dPosX[0][0] = 1.25, data.m_dPosY[0][0] = -3.5;
  data.m_dPosX[1][0] = 7, data.m_dPosY[1][0] = 8;
  data.m_dPosX[1][1] = -2, data.m_dPosY[1][1] = 0.5;
  acquisition::startTour(data);
  // One stored position is visited per tick, so three positions end the tour on tick 3.
  EXPECT_EQ(runToItsEnd(4), 3);
  EXPECT_EQ(host.statuses, std::vector<std::string>{"Spectrum acquisition finish"});
  std::vector<std::string> moves;
  for (const auto& call : host.instrument->callsTo("MoveMotor")) moves.push_back(call.text().toStdString());
  // Each position takes three calls in a fixed order: X to its target, Y with mode 10, then Y to
  // its target with mode 0. Three positions make nine calls.
  EXPECT_EQ(moves, (std::vector<std::string>{"MoveMotor(X, 1.25, , 0)", "MoveMotor(Y, 1, , 10)",
                                            "MoveMotor(Y, -3.5, , 0)", "MoveMotor(X, 7, , 0)",
                                            "MoveMotor(Y, 1, , 10)", "MoveMotor(Y, 8, , 0)",
                                            "MoveMotor(X, -2, , 0)", "MoveMotor(Y, 1, , 10)",
                                            "MoveMotor(Y, 0.5, , 0)"}));
  // Only pauses count here, 12000 ms in all; the 3000 ms that runToItsEnd moves the clock on are
  // not part of it.
  EXPECT_EQ(clock->sleptMilliseconds(), 3 * 4000) << "the settling pause after each move";
}

}  // namespace
