// Limits and failures of the runs: more cells than a field's table holds, more fields than the
// window holds, fields without positions, runs started out of order, files of earlier runs,
// folders that cannot be written and an instrument that does not answer.

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "acquisition/instrument_wait.h"
#include "platform/widgets/paths.h"
#include "resources/resource.h"
#include "workflow_fixture.h"

namespace {

// A w x h white picture with dark filled rectangles of rw x rh every (sx, sy) pixels from
// (x0, y0): each rectangle's edge is one cell for the detection.
void writeGridPicture(const std::filesystem::path& path, int w, int h, int x0, int y0, int rw, int rh, int sx, int sy) {
  std::vector<std::uint8_t> levels(static_cast<std::size_t>(w) * h, 255);
  for (int top = y0; top + rh < h - 3; top += sy)
    for (int left = x0; left + rw < w - 3; left += sx)
      for (int y = top; y < top + rh; ++y)
        for (int x = left; x < left + rw; ++x) levels[static_cast<std::size_t>(y) * w + x] = 20;
  writeGrayPicture(path, w, h, levels);
}

TEST_F(WorkflowTest, AFieldWithMoreThanTwoHundredCellsKeepsTheFirstTwoHundred) {
  // 23 columns x 14 rows of 40 x 25 rectangles: 322 cells.
  writeGridPicture(host("C://Picture//grid.bmp"), 1418, 599, 10, 10, 40, 25, 60, 40);
  dlg->m_strImagePath = "C://Picture//grid.bmp";
  dlg->m_dPosX[1][0] = 123.0;  // the next row of the table must stay as it is
  setCollectionNumber(1);
  click(res::kIdcPosition);
  EXPECT_EQ(tickUntil("Position finish", 2), 1);
  EXPECT_GT(dlg->m_dCellCount, 200);
  EXPECT_EQ(dlg->m_dFieldCells[0], 200);
  EXPECT_EQ(dlg->m_dPosX[1][0], 123.0);
  const std::string box = dlg->itemText(res::kIdcPositions);
  EXPECT_EQ(std::count(box.begin(), box.end(), '\n'), 200);
}

TEST_F(WorkflowTest, MoreThanTenFieldsAreCutToTheTenTheWindowHolds) {
  setCellNumber(20);
  click(res::kIdcVideo);
  C_Number = 12;  // the dialog refuses this; the runs must not rely on it
  click(res::kIdcPosition);
  EXPECT_EQ(tickUntil("Position finish", 14), 10);
  EXPECT_EQ(filesIn("Picture").size(), 10u) << "field 0 from the video start, fields 1 to 9 from the run";
  EXPECT_EQ(filesIn("Mark").size(), 10u);
  for (int f = kMaxFields; f < CCelvaneDlg::kFields; ++f) EXPECT_EQ(dlg->m_dFieldCells[f], 0) << f;

  for (int f = 0; f < CCelvaneDlg::kFields; ++f) dlg->m_dFieldCells[f] = 0;
  dlg->m_dFieldCells[9] = 1;
  dlg->m_dFieldCells[10] = 1;  // beyond the ten fields: never visited
  click(res::kIdcSpectrum);
  EXPECT_EQ(tickUntil("Spectrum acquisition finish", 3), 1);
  EXPECT_EQ(dlg->m_pageInformation.m_List->itemCount(), 1);
}

TEST_F(WorkflowTest, FieldsWithoutStoredPositionsArePassedOver) {
  setCellNumber(20);
  click(res::kIdcVideo);
  C_Number = 3;
  dlg->m_SubPlate[2] = _sub_plate(dlg->m_Plate, 2 * 1418, 0, 1418, 599);
  dlg->m_dFieldCells[0] = 0;
  dlg->m_dFieldCells[1] = 0;
  dlg->m_dFieldCells[2] = 2;
  dlg->m_dPosX[2][0] = 1.5, dlg->m_dPosY[2][0] = -2.0;
  dlg->m_dPosX[2][1] = 10.0, dlg->m_dPosY[2][1] = 20.0;
  click(res::kIdcSpectrum);
  EXPECT_EQ(tickUntil("Spectrum acquisition finish", 4), 2);
  ASSERT_EQ(dlg->m_pageInformation.m_List->itemCount(), 2);
  EXPECT_EQ(dlg->m_pageInformation.m_List->itemText(0, 1), "1.500000,-2.000000");
  EXPECT_EQ(dlg->m_pageInformation.m_List->itemText(1, 1), "10.000000,20.000000");

  dlg->SetStatus("");
  command(res::kIdCellMove);
  EXPECT_EQ(tickUntil("Spectrum acquisition finish", 4), 2);
  EXPECT_EQ(instrument->count("MoveMotor"), 6) << "three calls per visited position";
}

TEST_F(WorkflowTest, RunsStartedOutOfOrderStopWithAPrompt) {
  setCollectionNumber(2);
  click(res::kIdcPosition);
  tickUntil("never", 1);
  EXPECT_EQ(dlg->m_nRunState, RUN_IDLE);
  EXPECT_EQ(dlg->Status(), "Prompt: no field picture yet: press \"  Video    start\" first");
  EXPECT_TRUE(filesIn("Mark").empty());

  click(res::kIdcSpectrum);
  tickUntil("never", 1);
  EXPECT_EQ(dlg->m_nRunState, RUN_FINISHED);
  EXPECT_EQ(dlg->Status(), "Prompt: no cell positions are stored: run \"Position\" first");
  EXPECT_TRUE(filesIn("Spectrum").empty());

  command(res::kIdCellMove);
  tickUntil("never", 1);
  EXPECT_EQ(dlg->m_nRunState, RUN_FINISHED);
  EXPECT_EQ(instrument->count("MoveMotor"), 0);
}

// A field picture damaged after it was written (cut short here) is refused by the loader: the run
// says so and stores no positions, rather than detecting in an empty image.
TEST_F(WorkflowTest, ADamagedFieldPictureStopsThePositioningWithItsReason) {
  setCellNumber(20);
  click(res::kIdcVideo);
  const std::string picture = dlg->m_strImagePath;
  std::filesystem::resize_file(platform::toHostPath(picture), 100);
  setCollectionNumber(1);
  click(res::kIdcPosition);
  tickUntil("never", 3);
  EXPECT_EQ(dlg->Status().rfind("Prompt: the field picture " + picture + " cannot be read: ", 0), 0u) << dlg->Status();
  EXPECT_EQ(dlg->m_dCellCount, 0);
  EXPECT_TRUE(dlg->m_CellPoints.empty());
  EXPECT_TRUE(filesIn("Mark").empty());
}

TEST_F(WorkflowTest, FilesOfAnEarlierRunAreNeverReplaced) {
  setCellNumber(60);
  // A picture and a spectrum left at this time of day by a run on an earlier day.
  std::filesystem::create_directories(host("C://Picture"));
  std::filesystem::create_directories(host("C://Spectrum"));
  std::ofstream(host("C://Picture//Picture-13-5-7.bmp")) << "earlier picture";
  click(res::kIdcVideo);
  EXPECT_EQ(dlg->m_strImagePath, "C://Picture//Picture-13-5-7_2.bmp");
  EXPECT_EQ(readFile(host("C://Picture//Picture-13-5-7.bmp")), "earlier picture");

  std::ofstream(host("C://Spectrum//13-5-8.txt")) << "earlier spectrum";
  C_Number = 1;
  dlg->m_dFieldCells[0] = 2;
  click(res::kIdcSpectrum);
  dlg->OnTimer(2);  // its 1000 ms pause brings the clock to 13:05:08
  EXPECT_EQ(readFile(host("C://Spectrum//13-5-8.txt")), "earlier spectrum");
  EXPECT_EQ(dlg->m_pageInformation.m_List->itemText(0, 3), "C://Spectrum//13-5-8_2.txt");
  EXPECT_EQ(dlg->m_pageInformation.m_List->itemText(0, 2), "C://Picture//Picture-13-5-8_2.bmp")
      << "the spectrum and its picture keep one stamp";
  EXPECT_TRUE(std::filesystem::exists(host("C://Picture//Picture-13-5-8_2.bmp")));

  // Two locate operations within one second write two marked pictures.
  dlg->OnBnClickedLocation2();
  dlg->OnBnClickedLocation2();
  EXPECT_EQ(filesIn("Mark"), (std::vector<std::string>{"Mark-13-5-8.bmp", "Mark-13-5-8_2.bmp"}));
}

TEST_F(WorkflowTest, AFolderThatCannotBeWrittenStopsTheRunAndKeepsItsState) {
  setCellNumber(60);
  click(res::kIdcVideo);
  C_Number = 1;
  dlg->m_dFieldCells[0] = 3;
  click(res::kIdcSpectrum);
  dlg->OnTimer(2);
  ASSERT_EQ(dlg->m_nSpectrumCount, 1);
  // The spectrum folder is replaced by a file: nothing can be created in it any more.
  std::filesystem::remove_all(host("C://Spectrum"));
  std::ofstream(host("C://Spectrum")) << "not a folder";
  dlg->OnTimer(2);
  EXPECT_EQ(dlg->m_nRunState, RUN_IDLE);
  EXPECT_EQ(dlg->Status(), "Prompt: cannot write to C://Spectrum: the acquisition run is stopped");
  EXPECT_EQ(dlg->m_nSpectrumCount, 1);
  EXPECT_EQ(dlg->m_nAcqIndex, 1);
  EXPECT_EQ(dlg->m_pageInformation.m_List->itemCount(), 1);

  // Positioning with an unwritable mark folder stops the same way.
  std::ofstream(host("C://Mark")) << "not a folder";
  click(res::kIdcPosition);
  dlg->OnTimer(5);
  EXPECT_EQ(dlg->m_nRunState, RUN_IDLE);
  EXPECT_EQ(dlg->Status(), "Prompt: cannot write to C://Mark: the positioning run is stopped");
  EXPECT_EQ(dlg->m_dFieldCells[0], 3);
}

TEST_F(WorkflowTest, AStageThatNeverStopsEndsTheTourWithAReport) {
  C_Number = 1;
  dlg->m_dFieldCells[0] = 2;
  dlg->m_dPosX[0][0] = 4.0;
  instrument->onCall = [this](const acquisition::InstrumentCall&) {
    instrument->answers["GetMotorStatus"].push_back(1);  // always moving
  };
  command(res::kIdCellMove);
  dlg->OnTimer(1);
  EXPECT_EQ(dlg->m_nRunState, RUN_IDLE);
  EXPECT_EQ(dlg->Status(), "Prompt: the instrument did not answer: axis X never reported a stop, the stage tour is stopped");
  EXPECT_EQ(instrument->count("MoveMotor"), 1) << "Y is not moved after X hung";
  EXPECT_GE(clock->sleptMilliseconds(), acquisition::kInstrumentWaitLimitMs);
  EXPECT_LT(clock->sleptMilliseconds(), acquisition::kInstrumentWaitLimitMs + 1000);
}

TEST_F(WorkflowTest, ASpectrometerThatNeverAnswersEndsTheRealTimeRun) {
  click(res::kIdcRtd);
  ASSERT_EQ(dlg->m_nRunState, RUN_REALTIME);
  spectrometer->onCall = [this](const acquisition::InstrumentCall&) {
    spectrometer->answers["GetAcqID"].push_back(0);  // never ready
  };
  dlg->OnTimer(3);
  EXPECT_EQ(dlg->m_nRunState, RUN_IDLE);
  EXPECT_EQ(dlg->itemText(res::kIdcRtd), "  RTD    spectrum");
  EXPECT_EQ(dlg->Status(),
            "Prompt: the instrument did not answer: no spectrum came, the real-time acquisition is stopped");
  EXPECT_EQ(spectrometer->count("Exec"), 0);
}

}  // namespace
