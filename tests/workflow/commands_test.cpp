// The toggle buttons, the File commands, the stage tour's motor sequence and the Cut command
// without a display.

#include <cstdlib>
#include <optional>

#include "platform/widgets/picture_control.h"
#include "resources/resource.h"
#include "workflow_fixture.h"

namespace {

// Three clicks take the toggle through start, end and start again. Each start makes a new specimen
// and writes a new field picture; the end changes the caption and leaves the picture alone.
TEST_F(WorkflowTest, VideoToggleBuildsASpecimenOnlyWhenStarting) {
  click(res::kIdcVideo);  // Cell_Number 0: a specimen without cells, still shown
  EXPECT_EQ(dlg->itemText(res::kIdcVideo), "  Video    end");
  EXPECT_EQ(dlg->m_Plate.Get_Width(), 6000u);
  EXPECT_EQ(dlg->m_Plate.Get_Height(), 1500u);
  EXPECT_TRUE(dlg->m_Plate.cells.empty());
  EXPECT_EQ(dlg->m_SubPlate[0].Get_Width(), 1418u);
  EXPECT_TRUE(std::filesystem::exists(host(dlg->m_strImagePath)));
  EXPECT_EQ(dlg->m_Tab1->curSel(), 1);

  // Kept as a copy, so that the path after the ending click is compared with the one from the
  // start.
  const std::string first = dlg->m_strImagePath;
  click(res::kIdcVideo);
  EXPECT_EQ(dlg->itemText(res::kIdcVideo), "  Video    start");
  EXPECT_EQ(dlg->m_strImagePath, first) << "ending builds nothing";
  EXPECT_EQ(filesIn("Picture").size(), 1u);

  Cell_Number = 30;
  // The picture's name carries the time of day. The clock stood at 13:05:07 for the first start,
  // so 5000 ms more gives 13-5-12; without the step the second start would meet a file of its own
  // name and get the ending _2.
  clock->advance(5000);
  click(res::kIdcVideo);
  EXPECT_EQ(dlg->m_strImagePath, "C://Picture//Picture-13-5-12.bmp");
  EXPECT_EQ(dlg->m_Plate.cells.size(), 30u);
}

TEST_F(WorkflowTest, FigureToggleSwitchesBetweenTheSlideAndTheField) {
  // The video start comes first because it writes the field picture that the second figure click
  // has to return to.
  click(res::kIdcVideo);
  click(res::kIdcFigure);
  // The caption names what the next click will show, not what is on view: "Part" while the whole
  // slide is displayed, "Full" while the field is.
  EXPECT_EQ(dlg->itemText(res::kIdcFigure), "   Part     figure");
  EXPECT_EQ(dlg->m_pagePicture.m_Picture->path(), "all.bmp");
  EXPECT_TRUE(dlg->m_pagePicture.m_Picture->hasImage());
  EXPECT_TRUE(dlg->m_pagePicture.isVisible());
  click(res::kIdcFigure);
  EXPECT_EQ(dlg->itemText(res::kIdcFigure), "   Full     figure");
  EXPECT_EQ(dlg->m_pagePicture.m_Picture->path(), dlg->m_strImagePath);
}

TEST_F(WorkflowTest, RealTimeToggleRequestsAcquisitionsUntilStopped) {
  // The leading blank and the exponent are deliberate: the text must still be read as 0.5 x 10 =
  // 5, which the request below shows.
  dlg->setItemText(res::kIdcRtdTime, " 0.5e1");
  dlg->setItemText(res::kIdcNum, "3");
  click(res::kIdcRtd);
  EXPECT_EQ(dlg->itemText(res::kIdcRtd), "Stop");
  EXPECT_EQ(dlg->m_nRunState, RUN_REALTIME);
  ASSERT_EQ(spectrometer->count("Acq"), 1);
  EXPECT_EQ(spectrometer->calls.back().text(), "Acq(5, 5, 3, 0, 0)");

  // Both 0 and -1 mean that no spectrum is ready, so one tick asks three times and hands the 9 to
  // Exec. The pause follows the successful ask too, hence 3 x 200 = 600 ms.
  spectrometer->script("GetAcqID", {0, -1, 9});
  const auto slept = clock->sleptMilliseconds();
  dlg->OnTimer(3);
  EXPECT_EQ(spectrometer->count("GetAcqID"), 3);
  EXPECT_EQ(clock->sleptMilliseconds() - slept, 600) << "200 ms after each ask";
  EXPECT_EQ(spectrometer->calls.back().text(), "Exec(9, 0, )");
  EXPECT_EQ(dlg->m_nRunState, RUN_REALTIME);

  click(res::kIdcRtd);
  EXPECT_EQ(dlg->itemText(res::kIdcRtd), "  RTD    spectrum");
  EXPECT_EQ(dlg->m_nRunState, RUN_IDLE);
  // A tick that arrives after the stop finds the run idle and must not request another
  // acquisition; the total is therefore checked after it.
  dlg->OnTimer(3);
  EXPECT_EQ(spectrometer->count("Acq"), 2);
}

TEST_F(WorkflowTest, FileOpenAndSaveAsGoThroughTheSpectrometer) {
  prompts->fileAnswers.push_back(std::nullopt);
  command(res::kIdFileOpen);
  EXPECT_TRUE(spectrometer->calls.empty()) << "a cancelled dialog does nothing";

  prompts->fileAnswers.push_back(std::string("C:\\spectra\\a.ngs"));
  // The 4 that Load returns is the number both Exec calls must carry.
  spectrometer->script("Load", {4});
  command(res::kIdFileOpen);
  ASSERT_EQ(prompts->fileRequests.size(), 2u);
  // A copy: the Save as request below is appended to the same list.
  const platform::FileDialogRequest open = prompts->fileRequests.back();
  EXPECT_EQ(open.kind, platform::FileDialogRequest::Kind::Open);
  EXPECT_EQ(open.title, "Open");
  EXPECT_EQ(open.filters, (std::vector<std::pair<std::string, std::string>>{
                              {"Spectra (*.jdx *.dx *.ngs *.txt)", "*.jdx *.dx *.ngs *.txt"},
                              {"JCAMP-DX (*.jdx *.dx *.ngs)", "*.jdx *.dx *.ngs"},
                              {"Text Files(*.txt)", "*.txt"},
                              {"ALL Files(*.*)", "*.*"}}));
  ASSERT_EQ(spectrometer->calls.size(), 3u);
  EXPECT_EQ(spectrometer->calls[0].text(), "Load(C:\\spectra\\a.ngs)");
  EXPECT_EQ(spectrometer->calls[1].text(), "Exec(4, 7, )");
  EXPECT_EQ(spectrometer->calls[2].text(), "Exec(4, 0, )");
  EXPECT_EQ(dlg->m_Tab1->curSel(), 0) << "the plot shows the opened spectrum";

  prompts->fileAnswers.push_back(std::string("C:\\spectra\\b.txt"));
  // An answer of -1 means no active spectrum yet, so the command asks again; the third answer, 6,
  // is the one that Save receives.
  spectrometer->script("GetActiveData", {-1, -1, 6});
  command(res::kIdFileSaveAs);
  // This reference must not be read after the loop below, which appends more requests to the list.
  const platform::FileDialogRequest& save = prompts->fileRequests.back();
  EXPECT_EQ(save.kind, platform::FileDialogRequest::Kind::Save);
  EXPECT_EQ(save.title, "Save as");
  EXPECT_TRUE(save.overwritePrompt);
  EXPECT_EQ(save.filters, (std::vector<std::pair<std::string, std::string>>{{"JCAMP-DX (*.jdx *.dx)", "*.jdx *.dx"},
                                                                           {"ALL Files(*.*)", "*.*"}}));
  EXPECT_EQ(save.defaultSuffix, "jdx");
  EXPECT_EQ(spectrometer->count("GetActiveData"), 3);
  EXPECT_EQ(spectrometer->calls.back().text(), "Save(6, C:\\spectra\\b.txt, )") << "a name of one's own stays";

  // A name without an ending gets the format's.
  for (auto [typed, saved] : {std::pair{"C:\\spectra\\c", "C:\\spectra\\c.jdx"},
                              std::pair{"C:\\spectra.d\\c", "C:\\spectra.d\\c.jdx"},
                              std::pair{"C:\\spectra\\c.dx", "C:\\spectra\\c.dx"},
                              std::pair{"C:\\spectra\\.hidden", "C:\\spectra\\.hidden.jdx"}}) {
    // Only a dot inside the file name, after its first character, counts as an ending. The dot in
    // the folder spectra.d and the leading dot of .hidden do not, so both names get .jdx, while
    // c.dx stays as typed.
    prompts->fileAnswers.push_back(std::string(typed));
    spectrometer->script("GetActiveData", {6});
    command(res::kIdFileSaveAs);
    EXPECT_EQ(spectrometer->calls.back().text().toStdString(), "Save(6, " + std::string(saved) + ", )");
  }
}

TEST_F(WorkflowTest, SaveAsWithoutAnActiveSpectrumGivesUpWithAReport) {
  prompts->fileAnswers.push_back(std::string("C:\\b.ngs"));
  // Every call queues another -1, so the asking has to end through the command's own limit and not
  // because an answer turns up.
  spectrometer->onCall = [this](const acquisition::InstrumentCall&) {
    spectrometer->answers["GetActiveData"].push_back(-1);
  };
  command(res::kIdFileSaveAs);
  EXPECT_EQ(spectrometer->count("Save"), 0);
  EXPECT_EQ(dlg->Status(), "Prompt: the instrument did not answer: it has no active spectrum, nothing was saved");
}

TEST_F(WorkflowTest, TourMovesTheStageToEveryStoredPosition) {
  C_Number = 2;
  dlg->m_dFieldCells[0] = 1;
  dlg->m_dFieldCells[1] = 1;
  dlg->m_dPosX[0][0] = 1.25, dlg->m_dPosY[0][0] = -3.5;
  dlg->m_dPosX[1][0] = 7, dlg->m_dPosY[1][0] = 8;
  // The X axis uses up 2, 1 and 0, and Y takes the last 0. Y must not be moved before X reports 0,
  // which is why the three X reads stand between the first two moves below.
  instrument->script("GetMotorStatus", {2, 1, 0, 0});  // X moves for two more reads, Y has stopped
  command(res::kIdCellMove);
  // Timer 2 drives the acquisition run and timer 5 the positioning run; during a tour their ticks
  // must leave the stage alone.
  dlg->OnTimer(2);
  dlg->OnTimer(5);
  EXPECT_TRUE(instrument->calls.empty()) << "only timer 1 acts in a tour";
  dlg->OnTimer(1);
  std::vector<std::string> calls;
  for (const auto& c : instrument->calls) calls.push_back(c.text().toStdString());
  EXPECT_EQ(calls, (std::vector<std::string>{"MoveMotor(X, 1.25, , 0)", "GetMotorStatus(X, 0)", "GetMotorStatus(X, 0)",
                                            "GetMotorStatus(X, 0)", "MoveMotor(Y, 1, , 10)", "MoveMotor(Y, -3.5, , 0)",
                                            "GetMotorStatus(Y, 0)"}));
  // The two reads that found X moving cost 200 ms each, and the reads that found a stop cost
  // nothing; the other 4000 ms do not depend on the status.
  EXPECT_EQ(clock->sleptMilliseconds(), 2 * 200 + 4000);
  EXPECT_EQ(dlg->m_nRunState, RUN_TOUR);
  // The second tick visits field 1, the last stored position, and ends the tour in the same tick.
  dlg->OnTimer(1);
  EXPECT_EQ(dlg->m_nRunState, RUN_FINISHED);
  EXPECT_EQ(dlg->Status(), "Spectrum acquisition finish");
  EXPECT_EQ(instrument->callsTo("MoveMotor").back().text().toStdString(), "MoveMotor(Y, 8, , 0)");
}

TEST_F(WorkflowTest, CutWithoutADisplaySaysWrong4) {
  // The value is copied into a string because the pointer from getenv may no longer be valid once
  // the variable is removed.
  std::optional<std::string> saved;
  if (const char* d = std::getenv("DISPLAY")) saved = d;
  unsetenv("DISPLAY");
  command(res::kIdCellCut);
  // These checks are EXPECT, not ASSERT: a failing ASSERT would leave the test before DISPLAY is
  // put back for later tests in the process.
  EXPECT_EQ(dlg->Status(), "wrong 4");
  EXPECT_EQ(dlg->m_hMoveWnd, 0u);
  EXPECT_EQ(clock->sleptMilliseconds(), 0);
  if (saved) setenv("DISPLAY", saved->c_str(), 1);
}

}  // namespace
