// A full disk under every file the workstation writes (RLIMIT_FSIZE stands in for it): a file that
// cannot be written whole leaves nothing of itself, the run stops with the file and the reason on
// the status line, and the Cell page lists no spectrum that is not there in full.

#include <QAbstractButton>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/widgets/paths.h"
#include "platform/widgets/run_log.h"
#include "platform/widgets/settings_store.h"
#include "resources/resource.h"
#include "tests/support/file_size_limit.h"
#include "workflow_fixture.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FileSizeLimit;

// A spectrum file is about 28 KB, a marked detection picture 0.85 MB, a field picture 2.5 MB and
// the whole slide 27 MB: these limits let the smaller files through and stop the larger ones.
constexpr rlim_t kBelowASpectrum = 8 * 1024;
constexpr rlim_t kBelowAMark = 100 * 1024;
constexpr rlim_t kBelowAFieldPicture = 1024 * 1024;

class FullDiskTest : public WorkflowTest {
 protected:
  // A specimen of 60 cells, field 0 with three stored positions, and the acquisition run started.
  void startAcquisition() {
    setCellNumber(60);
    click(res::kIdcVideo);
    C_Number = 1;
    dlg->m_dFieldCells[0] = 3;
    for (int i = 0; i < 3; ++i) dlg->m_dPosX[0][i] = 10.0 * i;
    click(res::kIdcSpectrum);
  }
  // Every file name under drive C: and the working directory, so that a partial file shows.
  std::vector<std::string> everyFile() const {
    std::vector<std::string> names;
    // The run log says what the runs did; it is none of the files a step writes.
    const fs::path runLog = platform::toHostPath(platform::kRunLogPath);
    // The working directory's link to the project's data folder is not followed.
    for (const fs::path& top : {scratch_ / "drive_c", scratch_ / "cwd"})
      for (const auto& entry : fs::recursive_directory_iterator(top))
        if (entry.is_regular_file() && !entry.is_symlink() && entry.path() != runLog)
          names.push_back(fs::relative(entry.path(), scratch_).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The fixture puts recording stand-ins behind the controls; saving and settings need the real ones.
  void useTheSimulatedDevices() {
    dlg->m_Instrument.setDevices(dlg->devices_.spectrometer, dlg->devices_.stage);
    dlg->m_pageSpectrum.m_Spectrometer.setDevices(dlg->devices_.spectrometer, dlg->devices_.stage);
  }
};

struct StepCase {
  const char* name;
  rlim_t limit;
  const char* status;  // after the second step, which meets the full disk
};

class FullDiskStep : public FullDiskTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FullDiskStep, StopsTheRunWritesNoPartOfTheStepAndListsNothingOfIt) {
  startAcquisition();
  dlg->OnTimer(2);  // 13:05:08, on a disk with room
  ASSERT_EQ(dlg->m_pageInformation.m_List->itemCount(), 1);
  {
    FileSizeLimit limit(GetParam().limit);
    dlg->OnTimer(2);  // 13:05:09
  }
  EXPECT_EQ(dlg->Status(), GetParam().status);
  EXPECT_EQ(dlg->m_nRunState, RUN_IDLE);
  EXPECT_EQ(dlg->m_nSpectrumCount, 1);
  EXPECT_EQ(dlg->m_nAcqIndex, 1) << "the position of the failed step is the next one again";
  EXPECT_EQ(dlg->m_pageInformation.m_List->itemCount(), 1);
  EXPECT_EQ(everyFile(), (std::vector<std::string>{"cwd/all.bmp", "drive_c/Picture/Picture-13-5-7.bmp",
                                                  "drive_c/Picture/Picture-13-5-8.bmp",
                                                  "drive_c/Spectrum/13-5-8.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FullDiskStep,
    ::testing::Values(
        StepCase{"SpectrumTooLarge", kBelowASpectrum,
                 "Prompt: cannot write C://Spectrum//13-5-9.txt: File too large: the acquisition run is stopped"},
        StepCase{"PictureTooLarge", kBelowAFieldPicture,
                 "Prompt: cannot write C://Picture//Picture-13-5-9.bmp: File too large: the acquisition run is "
                 "stopped"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FullDiskTest, AVideoStartThatCannotWriteTheSlideBuildsNoSpecimen) {
  setCellNumber(60);
  {
    FileSizeLimit limit(kBelowAFieldPicture);
    click(res::kIdcVideo);
  }
  EXPECT_EQ(dlg->Status(), "Prompt: cannot write all.bmp: File too large: no specimen was built");
  EXPECT_EQ(dlg->itemText(res::kIdcVideo), "  Video    start");
  EXPECT_TRUE(dlg->m_strImagePath.empty());
  EXPECT_TRUE(dlg->m_Plate.cells.empty()) << "the specimen is the one before";
  EXPECT_TRUE(everyFile().empty());
}

TEST_F(FullDiskTest, APositioningRunStopsAtTheFirstPictureThatDoesNotFit) {
  setCellNumber(60);
  click(res::kIdcVideo);
  const std::string field0 = dlg->m_strImagePath;
  setCollectionNumber(2);
  struct {
    rlim_t limit;
    std::string status;
    bool positionsStored;
    std::vector<std::string> files;
  } cases[] = {
      {kBelowAMark, "Prompt: cannot write C://Mark//Mark-13-5-8.bmp: File too large: the positioning run is stopped",
       false, {"cwd/all.bmp", "drive_c/Picture/Picture-13-5-7.bmp"}},
      {kBelowAFieldPicture,
       "Prompt: cannot write C://Picture//Picture-13-5-9.bmp: File too large: the positioning run is stopped", true,
       {"cwd/all.bmp", "drive_c/Mark/Mark-13-5-9.bmp", "drive_c/Picture/Picture-13-5-7.bmp"}},
  };
  for (const auto& c : cases) {
    dlg->m_dFieldCells[0] = 0;
    click(res::kIdcPosition);
    {
      FileSizeLimit limit(c.limit);
      tickUntil("never", 1);
    }
    EXPECT_EQ(dlg->Status(), c.status);
    EXPECT_EQ(dlg->m_nRunState, RUN_IDLE);
    EXPECT_EQ(dlg->m_dFieldCells[0] > 0, c.positionsStored);
    EXPECT_EQ(dlg->m_strImagePath, field0) << "no picture that is not there";
    EXPECT_EQ(everyFile(), c.files);
  }
}

TEST_F(FullDiskTest, SaveAsThatDoesNotFitSaysWhyAndLeavesNoFile) {
  useTheSimulatedDevices();
  fs::create_directories(host("C:\\export"));
  std::string spectrum;
  for (int i = 0; i < 20; ++i) spectrum += std::to_string(100 + i) + "\t" + std::to_string(i) + "\r\n";
  std::ofstream(host("C:\\export\\in.txt")) << spectrum;
  prompts->fileAnswers.push_back(std::string("C:\\export\\in.txt"));
  command(res::kIdFileOpen);
  prompts->fileAnswers.push_back(std::string("C:\\export\\out.ngs"));
  {
    FileSizeLimit limit(200);  // the JCAMP-DX header alone is larger
    command(res::kIdFileSaveAs);
  }
  ASSERT_EQ(prompts->messages.size(), 1u) << prompts->messages.front().text;
  EXPECT_EQ(prompts->messages[0].text, "The spectrum was not saved: cannot write C:\\export\\out.ngs: File too large.");
  EXPECT_EQ(everyFile(), std::vector<std::string>{"drive_c/export/in.txt"});
}

TEST_F(FullDiskTest, SettingsThatCannotBeStoredAreUsedAndTheStoredOnesStay) {
  const auto confirmSystem = [this](const std::string& seed) {
    command(res::kIdParaSystem);
    ASSERT_TRUE(dlg->m_dlgSystem.isVisible());
    dlg->m_dlgSystem.setItemText(InstrumentSettingsDialog::kSeedBox, seed);
    qobject_cast<QAbstractButton*>(dlg->m_dlgSystem.item(platform::kIdOk))->click();
  };
  useTheSimulatedDevices();
  confirmSystem("5");
  ASSERT_TRUE(prompts->messages.empty());
  const std::string stored = readFile(platform::settingsFile());
  ASSERT_NE(stored.find("seed=5"), std::string::npos) << stored;
  {
    FileSizeLimit limit(10);
    confirmSystem("6");
  }
  ASSERT_EQ(prompts->messages.size(), 1u);
  EXPECT_EQ(prompts->messages[0].text,
            "The settings are used but could not be stored for the next start: cannot write " +
                platform::settingsFile() + ": File too large.");
  EXPECT_EQ(dlg->instrumentSettings_.seed, 6u);
  EXPECT_EQ(readFile(platform::settingsFile()), stored);
  const fs::path folder = fs::path(platform::settingsFile()).parent_path();
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "nothing beside it";
}

}  // namespace
