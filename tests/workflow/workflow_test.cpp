// The whole workflow as an operator runs it: a specimen, two fields positioned, one spectrum per
// stored position; then what is on disk and on screen.

#include <QProgressBar>
#include <QRegularExpression>
#include <cstdio>
#include <set>

#include "imaging/bitmap.h"
#include "platform/widgets/picture_control.h"
#include "resources/resource.h"
#include "specimen/rm_signal.h"
#include "workflow_fixture.h"

namespace {

// Hour, minute and second without leading zeros: 13-5-7 matches, while 13-05-07 and 24-0-0 do not.
const QRegularExpression kStamp("^([0-9]|1[0-9]|2[0-3])-([0-9]|[1-5][0-9])-([0-9]|[1-5][0-9])$");

// Splits at CR LF. A terminator at the very end adds no empty last line, but a blank line in
// between is kept: "a\r\n\r\nb\r\n" gives "a", "" and "b". Empty text gives no lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

// The colour of pixel (x, y) of a 24-bit picture as (r, g, b); rows count from the bottom.
std::array<int, 3> rgbAt(const _bitmap& picture, int x, int y) {
  // A 24-bit pixel is stored blue, green, red, so the bytes are turned round to give (r, g, b).
  const std::uint8_t* p = picture.row(y) + 3 * x;
  return {p[2], p[1], p[0]};
}

// The field pixel of a stage position, as the laser finds it: 6.5 and 3.6 pixels per
// micrometre from the centre of the 1418 x 599 field.
int columnOf(double x) { return static_cast<int>(static_cast<float>(x) * 6.5 + 709); }
// The cast drops the fraction toward zero in both functions. The position (10, -10) gives column
// 65 + 709 = 774 and row -36 + 299 = 263.
int rowOf(double y) { return static_cast<int>(static_cast<float>(y) * 3.6 + 299); }

// Holds whole file texts, so a spectrum on disk is recognised by exact content and not by its
// number.
struct Signals {
  std::string background;
  std::set<std::string> cells;
};

// The texts an acquisition writes for the background and for each of the sixty cell signals.
Signals knownSignals() {
  Signals s;
  // These relative paths resolve through the data folder linked into the scratch working
  // directory.
  s.background = _rm_signal("data\\base.txt").toText();
  for (int n = 1; n <= 60; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "data\\rm_signal\\%d.txt", n);
    s.cells.insert(_rm_signal(name).toText());
  }
  return s;
}

// Positioning fills m_dPosX, m_dPosY and m_dFieldCells, and acquisition then walks the same
// positions field by field. The test therefore treats both fields as one flat sequence and checks
// the position box, the cell list, the files and the final display against it.
TEST_F(WorkflowTest, FromSpecimenToSpectra) {
  setCellNumber(120);
  click(res::kIdcVideo);
  EXPECT_EQ(dlg->itemText(res::kIdcVideo), "  Video    end");
  EXPECT_EQ(dlg->m_strImagePath, "C://Picture//Picture-13-5-7.bmp");
  EXPECT_TRUE(std::filesystem::exists(host(dlg->m_strImagePath)));
  EXPECT_TRUE(std::filesystem::exists(scratch_ / "cwd" / "all.bmp"));
  EXPECT_EQ(dlg->m_pagePicture.m_Picture->path(), dlg->m_strImagePath);
  EXPECT_EQ(dlg->m_Picture->path(), dlg->m_strImagePath);
  EXPECT_TRUE(dlg->m_pagePicture.isVisible());

  setCollectionNumber(2);
  click(res::kIdcPosition);
  ASSERT_EQ(dlg->m_nRunState, RUN_POSITION);
  // One field is done per tick, and the finish text comes with the tick of the last field. Had it
  // not come, the result would be 6.
  EXPECT_EQ(tickUntil("Position finish", 5), 2) << dlg->Status();
  EXPECT_EQ(dlg->m_nRunState, RUN_IDLE);

  const int stored0 = static_cast<int>(dlg->m_dFieldCells[0]);
  const int stored1 = static_cast<int>(dlg->m_dFieldCells[1]);
  const int stored = stored0 + stored1;
  // Both fields need positions, because the checks below cross from field 0 to field 1 and finally
  // read index stored1 - 1.
  ASSERT_GT(stored0, 3);
  ASSERT_GT(stored1, 3);
  const std::vector<std::string> positionLines = lines(dlg->itemText(res::kIdcPositions));
  ASSERT_EQ(static_cast<int>(positionLines.size()), stored);
  for (int k = 0; k < stored; ++k) {
    const int f = k < stored0 ? 0 : 1;
    const int i = k < stored0 ? k : k - stored0;
    char expected[128];
    std::snprintf(expected, sizeof expected, "X = %f, Y= %f", dlg->m_dPosX[f][i], dlg->m_dPosY[f][i]);
    EXPECT_EQ(positionLines[k], expected) << "line " << k;
  }
  EXPECT_TRUE(dlg->m_strPosList.empty()) << "the list starts empty for the next run";
  // The picture above was stamped 13-5-7. tickUntil moves the clock one second before each of its
  // two ticks, which gives 13-5-8 and 13-5-9.
  EXPECT_EQ(filesIn("Mark"), (std::vector<std::string>{"Mark-13-5-8.bmp", "Mark-13-5-9.bmp"}));
  _bitmap mark("C://Mark//Mark-13-5-8.bmp");
  EXPECT_EQ(mark.bit_count, 8);
  // The mark picture is two pixels smaller each way than the 1418 x 599 field.
  EXPECT_EQ(mark.width, 1416);
  EXPECT_EQ(mark.height, 597);

  click(res::kIdcSpectrum);
  ASSERT_EQ(dlg->m_nRunState, RUN_SPECTRA);
  // One spectrum per tick, with the finish text set in the same tick as the last one, so no extra
  // tick is counted.
  EXPECT_EQ(tickUntil("Spectrum acquisition finish", stored + 2), stored);
  EXPECT_EQ(dlg->m_nRunState, RUN_FINISHED);
  EXPECT_EQ(dlg->m_nSpectrumCount, stored);

  platform::ListControl& cellList = *dlg->m_pageInformation.m_List;
  ASSERT_EQ(cellList.itemCount(), stored);
  EXPECT_TRUE(dlg->m_pageInformation.isVisible());
  EXPECT_EQ(dlg->m_Tab2->curSel(), 1);
  EXPECT_EQ(dlg->m_Tab1->curSel(), 0);

  const Signals known = knownSignals();
  int cellSpectra = 0;
  std::set<std::string> stamps;
  std::vector<std::pair<int, int>> earlierOnField;  // pixels of the cells measured before, same field
  for (int row = 0; row < stored; ++row) {
    const int f = row < stored0 ? 0 : 1;
    const int i = row < stored0 ? row : row - stored0;
    // Frames of measured cells stay visible only within their own field, so the first row of field
    // 1 starts with none.
    if (row == stored0) earlierOnField.clear();
    const double x = dlg->m_dPosX[f][i], y = dlg->m_dPosY[f][i];
    char position[96];
    std::snprintf(position, sizeof position, "%f,%f", x, y);
    EXPECT_EQ(cellList.itemText(row, 0), std::to_string(row));
    EXPECT_EQ(cellList.itemText(row, 1), position);

    const std::string spectrumPath = cellList.itemText(row, 3);
    const std::string imagePath = cellList.itemText(row, 2);
    // rfind with position 0 can only match at the start, so this is a prefix test. It must hold
    // before the stamp is cut out by fixed offsets.
    ASSERT_EQ(spectrumPath.rfind("C://Spectrum//", 0), 0u) << spectrumPath;
    // The prefix has 14 characters and ".txt" has 4: a 25-character path ending in 13-5-10.txt
    // leaves the 7 characters 13-5-10.
    const std::string stamp = spectrumPath.substr(14, spectrumPath.size() - 14 - 4);
    EXPECT_TRUE(kStamp.match(QString::fromStdString(stamp)).hasMatch()) << stamp;
    EXPECT_EQ(spectrumPath, "C://Spectrum//" + stamp + ".txt");
    EXPECT_EQ(imagePath, "C://Picture//Picture-" + stamp + ".bmp");
    // The stamp is the whole file name, so a repeated one would mean a spectrum overwritten and
    // the file count below too small.
    EXPECT_TRUE(stamps.insert(stamp).second) << "stamp used twice: " << stamp;

    const std::string text = readFile(host(spectrumPath));
    const std::vector<std::string> spectrumLines = lines(text);
    EXPECT_EQ(spectrumLines.size(), 1581u);
    EXPECT_NE(spectrumLines.front().find('\t'), std::string::npos);
    if (known.cells.count(text)) ++cellSpectra;
    else EXPECT_EQ(text, known.background) << "neither a cell nor the background: " << spectrumPath;

    _bitmap picture(imagePath);
    ASSERT_EQ(picture.bit_count, 24);
    ASSERT_EQ(picture.width, 1418);
    ASSERT_EQ(picture.height, 599);
    // The bracket frame's lower left corner lies 25 pixels left of and 20 below the cell.
    const int cx = columnOf(x), cy = rowOf(y);
    // Closer to the left or bottom edge the corner falls outside the picture: cx = 20 would ask
    // for column -5.
    if (cx >= 25 && cy >= 20) {
      EXPECT_EQ(rgbAt(picture, cx - 25, cy - 20), (std::array<int, 3>{255, 0, 0}));
    }
    for (auto [ex, ey] : earlierOnField) {
      // An earlier cell this close is left out, since the red frame of the current cell may cover
      // its black corner. An offset of (10, 5) is skipped, one of (30, 5) is checked.
      const bool underCurrentMark = std::abs(ex - cx) <= 25 && std::abs(ey - cy) <= 20;
      if (ex >= 25 && ey >= 20 && !underCurrentMark) {
        EXPECT_EQ(rgbAt(picture, ex - 25, ey - 20), (std::array<int, 3>{0, 0, 0})) << "row " << row;
      }
    }
    // Added after the checks, so a cell is never compared with its own red frame.
    earlierOnField.emplace_back(cx, cy);
  }
  RecordProperty("positions", stored);
  RecordProperty("cell_spectra", cellSpectra);
  // At least nine in ten, in whole numbers: 20 positions need 18 cell spectra, and 19 need 18 as
  // well.
  EXPECT_GE(cellSpectra * 10, stored * 9) << cellSpectra << " of " << stored << " spectra are cells";
  EXPECT_EQ(filesIn("Spectrum").size(), static_cast<std::size_t>(stored));

  char lastX[64];
  std::snprintf(lastX, sizeof lastX, "%f", dlg->m_dPosX[1][stored1 - 1]);
  EXPECT_EQ(dlg->itemText(res::kIdcX), lastX);
  EXPECT_EQ(dlg->m_ctrlGraph.pointCount(), 1581);
  EXPECT_EQ(dlg->m_ctrlGraph.elementName().toStdString(), cellList.itemText(stored - 1, 3));
  EXPECT_EQ(dlg->m_Picture->path(), cellList.itemText(stored - 1, 2));
}

// Snapshots everything positioning has written, lets the timers tick on after the stop, and
// compares. A stopped acquisition is then held to the same rule.
TEST_F(WorkflowTest, StopDuringARunLeavesTablesAndPositionsAsTheyAre) {
  positionFirstOfThreeFields();
  ASSERT_EQ(dlg->m_nPosField, 1);
  command(res::kIdCellStop);
  ASSERT_EQ(dlg->m_nRunState, RUN_IDLE);

  const std::string box = dlg->itemText(res::kIdcPositions);
  const std::string list = dlg->m_strPosList;
  // Copies the whole two-dimensional table as one run of kFields * kPositions values, so a write
  // to any field would show.
  std::vector<double> xs(&dlg->m_dPosX[0][0], &dlg->m_dPosX[0][0] + CCelvaneDlg::kFields * CCelvaneDlg::kPositions);
  std::vector<double> counts(dlg->m_dFieldCells, dlg->m_dFieldCells + CCelvaneDlg::kFields);
  const auto marks = filesIn("Mark");
  // No status reads "never", so all 5 ticks are used up and the result is 5 + 1.
  EXPECT_EQ(tickUntil("never", 5), 6);
  EXPECT_EQ(dlg->itemText(res::kIdcPositions), box);
  EXPECT_EQ(dlg->m_strPosList, list) << "a stopped run keeps its lines";
  EXPECT_EQ(std::vector<double>(&dlg->m_dPosX[0][0], &dlg->m_dPosX[0][0] + CCelvaneDlg::kFields * CCelvaneDlg::kPositions), xs);
  EXPECT_EQ(std::vector<double>(dlg->m_dFieldCells, dlg->m_dFieldCells + CCelvaneDlg::kFields), counts);
  EXPECT_EQ(filesIn("Mark"), marks);

  // Acquisition over field 0 only (C_Number 1), stopped after two spectra.
  C_Number = 1;
  click(res::kIdcSpectrum);
  clock->advance(1000);
  // The test does not move the clock between these two ticks, yet two files are expected below, so
  // the spectra must not share a name.
  dlg->OnTimer(2);
  dlg->OnTimer(2);
  command(res::kIdCellStop);
  const int rows = dlg->m_pageInformation.m_List->itemCount();
  EXPECT_EQ(rows, 2);
  tickUntil("never", 5);
  EXPECT_EQ(dlg->m_pageInformation.m_List->itemCount(), rows);
  EXPECT_EQ(filesIn("Spectrum").size(), 2u);
  EXPECT_EQ(dlg->itemText(res::kIdcPositions), box);
}

// Follows the status line and progress bar through positioning, acquisition and the stage tour,
// including what each shows after a stop.
TEST_F(WorkflowTest, TheStatusAreaSaysHowFarEachRunIs) {
  positionFirstOfThreeFields();
  QProgressBar* bar = dlg->m_Progress.bar();
  EXPECT_EQ(dlg->Status(), "Field 1 of 3");
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->value(), 1);
  EXPECT_EQ(bar->maximum(), 3);
  // Stopped: the status line says where the run stopped, and the bar goes at the next tick.
  command(res::kIdCellStop);
  EXPECT_EQ(dlg->Status(), "Stopped at field 1 of 3");
  tickUntil("never", 1);
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(dlg->Status(), "Stopped at field 1 of 3");

  // Acquisition over field 0: the positions measured out of those stored.
  C_Number = 1;
  const int stored = static_cast<int>(dlg->m_dFieldCells[0]);
  // The two ticks made by hand below must not end the run, or the finish text would replace the
  // count.
  ASSERT_GT(stored, 2);
  click(res::kIdcSpectrum);
  dlg->OnTimer(2);
  dlg->OnTimer(2);
  EXPECT_EQ(dlg->Status(), "Spectrum 2 of " + std::to_string(stored));
  EXPECT_EQ(bar->value(), 2);
  EXPECT_EQ(bar->maximum(), stored);
  // Two positions are already measured, so 8 stored ones would take 6 more ticks.
  EXPECT_EQ(tickUntil("Spectrum acquisition finish", stored), stored - 2);
  EXPECT_FALSE(bar->isVisible()) << "the run's own end text, and no bar";

  // An acquisition stopped says at which spectrum, not what the last step or identification said.
  click(res::kIdcSpectrum);
  // Plants an unrelated text, so the stop message has to come from the run's own count.
  dlg->SetStatus("Prompt: Finish!");
  for (int i = 0; i < 3; ++i) dlg->OnTimer(2);
  command(res::kIdCellStop);
  tickUntil("never", 1);
  EXPECT_EQ(dlg->Status(), "Stopped at spectrum 3 of " + std::to_string(stored));
  EXPECT_FALSE(bar->isVisible());

  // The stage tour counts the positions visited.
  command(res::kIdCellMove);
  // Timer 1 drives the stage tour, as timer 2 drives acquisition and timer 5 positioning.
  dlg->OnTimer(1);
  EXPECT_EQ(dlg->Status(), "Stage position 1 of " + std::to_string(stored));
  EXPECT_EQ(bar->value(), 1);
}

// Calls the timer handlers directly, so a late tick of the replaced run can be delivered on
// purpose and must change nothing.
TEST_F(WorkflowTest, StartingARunWhileAnotherRunsReplacesIt) {
  positionFirstOfThreeFields();
  const int field0 = static_cast<int>(dlg->m_dFieldCells[0]);
  ASSERT_GT(field0, 0);

  // Spectrum replaces positioning at once: timer 5 no longer acts, timer 2 does.
  click(res::kIdcSpectrum);
  ASSERT_EQ(dlg->m_nRunState, RUN_SPECTRA);
  dlg->OnTimer(5);
  EXPECT_EQ(dlg->m_nPosField, 1);
  EXPECT_EQ(dlg->m_dFieldCells[1], 0);
  dlg->OnTimer(2);
  EXPECT_EQ(dlg->m_pageInformation.m_List->itemCount(), 1);

  // Positioning again replaces the acquisition and starts from field 0 with an empty list
  // appended to the kept one.
  const std::string kept = dlg->m_strPosList;
  click(res::kIdcPosition);
  EXPECT_EQ(dlg->m_nPosField, 0);
  // A late acquisition tick: the list keeps its single row, which also shows that starting
  // positioning does not clear it.
  dlg->OnTimer(2);
  EXPECT_EQ(dlg->m_pageInformation.m_List->itemCount(), 1);
  clock->advance(1000);
  dlg->OnTimer(5);
  EXPECT_EQ(dlg->m_strPosList.rfind(kept, 0), 0u) << "appends to the lines of the stopped run";
  EXPECT_GT(dlg->m_strPosList.size(), kept.size());
}

}  // namespace
