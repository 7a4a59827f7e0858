// The ten fields of view of a slide: where each one lies, that its picture and its cells agree,
// and that every positioning run starts from the first one.

#include <cstdio>
#include <cstdlib>
#include <map>

#include "resources/resource.h"
#include "specimen/rm_signal.h"
#include "workflow_fixture.h"

namespace {

// Lower left corners of the ten 1418 x 599 windows of the 6000 x 1500 slide: four along the
// bottom, four above them, two above those, the top row moved down to end at the slide's top.
constexpr int kOrigins[10][2] = {{0, 0},      {1418, 0},   {2836, 0},   {4254, 0},   {0, 599},
                                 {1418, 599}, {2836, 599}, {4254, 599}, {0, 901},    {1418, 901}};

// The field pixel of a stage position, as the laser finds it: 6.5 and 3.6 pixels per
// micrometre from the centre of the 1418 x 599 field.
int columnOf(double x) { return static_cast<int>(static_cast<float>(x) * 6.5 + 709); }
int rowOf(double y) { return static_cast<int>(static_cast<float>(y) * 3.6 + 299); }

// The text an acquisition writes for each of the sixty cell signal files, by file number.
std::map<std::string, int> cellSignalFiles() {
  std::map<std::string, int> files;
  for (int n = 1; n <= 60; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "data\\rm_signal\\%d.txt", n);
    files.emplace(_rm_signal(name).toText(), n);
  }
  return files;
}

TEST_F(WorkflowTest, EveryFieldIsItsOwnWindowAndEachSpectrumIsACellOfItsPicture) {
  // Sixty cells: each carries its own signal file (cell i has file i + 1), so a spectrum names
  // the cell it was taken from.
  setCellNumber(60);
  click(res::kIdcVideo);
  setCollectionNumber(10);
  click(res::kIdcPosition);
  ASSERT_EQ(tickUntil("Position finish", 12), 10) << dlg->Status();
  int stored = 0;
  for (int f = 0; f < 10; ++f) {
    ASSERT_GT(dlg->m_dFieldCells[f], 0) << "field " << f << " shows no cell";
    stored += static_cast<int>(dlg->m_dFieldCells[f]);
  }
  click(res::kIdcSpectrum);
  ASSERT_EQ(tickUntil("Spectrum acquisition finish", stored + 2), stored);

  const std::map<std::string, int> files = cellSignalFiles();
  platform::ListControl& list = *dlg->m_pageInformation.m_List;
  ASSERT_EQ(list.itemCount(), stored);
  int row = 0;
  for (int f = 0; f < 10; ++f) {
    for (int i = 0; i < static_cast<int>(dlg->m_dFieldCells[f]); ++i, ++row) {
      const auto file = files.find(readFile(host(list.itemText(row, 3))));
      ASSERT_NE(file, files.end()) << "field " << f << " position " << i << ": not the spectrum of a cell";
      // The cell the spectrum came from was drawn where the picture showed a cell: its centre
      // on the slide lies within its 17 x 10 footprint of the detected pixel.
      const _plate_cell cell = dlg->m_Plate.Get_Cell(file->second - 1);
      const int slideColumn = kOrigins[f][0] + columnOf(dlg->m_dPosX[f][i]);
      const int slideRow = kOrigins[f][1] + rowOf(dlg->m_dPosY[f][i]);
      EXPECT_LE(std::abs(slideColumn - cell.x), 8) << "field " << f << " position " << i;
      EXPECT_LE(std::abs(slideRow - cell.y), 5) << "field " << f << " position " << i;
    }
  }
}

TEST_F(WorkflowTest, EveryPositioningRunStartsFromTheFirstField) {
  setCellNumber(120);
  click(res::kIdcVideo);
  setCollectionNumber(2);
  click(res::kIdcPosition);
  ASSERT_EQ(tickUntil("Position finish", 4), 2);
  const auto positions = [&](int f) {
    const int n = static_cast<int>(dlg->m_dFieldCells[f]);
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < n; ++i) out.emplace_back(dlg->m_dPosX[f][i], dlg->m_dPosY[f][i]);
    return out;
  };
  const auto first0 = positions(0), first1 = positions(1);
  ASSERT_FALSE(first0.empty());
  ASSERT_NE(first0, first1);

  dlg->SetStatus("");
  click(res::kIdcPosition);  // no new video start: the same slide
  ASSERT_EQ(tickUntil("Position finish", 4), 2);
  EXPECT_EQ(positions(0), first0);
  EXPECT_EQ(positions(1), first1);
}

}  // namespace
