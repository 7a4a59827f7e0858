// A whole session as the workstation's users run it: specimen, positioning, acquisition, the
// database (recording, a record, the editor, the search) and the identification of one of the
// acquired spectra, with the files on disk, the table's rows and the status line checked after
// each step.

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "session_window_fixture.h"
#include "platform/widgets/files.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/picture_control.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Backend;

class EndToEndTest : public SessionWindowTest {
 protected:
  // Each session writes into a drive C: of its own.
  void SetUp() override {
    savedRoot_ = platform::dataRoot();
    root_ = fs::path(savedRoot_) / ("session-" + std::to_string(++sessions_));
    fs::create_directories(root_);
    platform::setDataRoot(root_.string());
    SessionWindowTest::SetUp();
  }
  void TearDown() override {
    SessionWindowTest::TearDown();
    platform::setDataRoot(savedRoot_);
    fs::remove_all(root_);
  }

  static std::vector<fs::path> filesOn(const std::string& folder) {
    std::vector<fs::path> files;
    fs::path host = platform::toHostPath(folder);
    if (fs::exists(host))
      for (const auto& e : fs::directory_iterator(host)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
  }

  static std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::string savedRoot_;
  fs::path root_;
  static inline int sessions_ = 0;
};

TEST_P(EndToEndTest, FromSpecimenToIdentification) {
  // Para > Cell Set...: a specimen of 150 cells, the detection's own size limits.
  command(res::kIdParaCellSet);
  confirm(dlg->m_dlgScell, 1073, "150");
  EXPECT_EQ(Cell_Number, 150);

  // "  Video    start": the specimen and the picture of field 0.
  click(res::kIdcVideo);
  ASSERT_EQ(filesOn("C:\\Picture").size(), 1u);
  EXPECT_TRUE(dlg->m_Picture->hasImage());
  EXPECT_TRUE(dlg->m_pagePicture.isVisible());

  // Para > Collection Number... 2, then "Position" until the second field is positioned.
  command(res::kIdParaCollectionNumber);
  confirm(dlg->m_dlgCollNumber, 1071, "2");
  click(res::kIdcPosition);
  tickUntil(5, "Position finish", 5);
  EXPECT_EQ(dlg->m_nRunState, RUN_IDLE);
  const int positions = static_cast<int>(dlg->m_dFieldCells[0] + dlg->m_dFieldCells[1]);
  ASSERT_GT(positions, 5) << "150 cells over the plate leave several in the first two fields";
  EXPECT_EQ(filesOn("C:\\Mark").size(), 2u);
  const std::string positionLines = dlg->itemText(res::kIdcPositions);
  EXPECT_EQ(static_cast<int>(std::count(positionLines.begin(), positionLines.end(), '\n')), positions);

  // "Spectrum": one spectrum file and one picture per stored position.
  click(res::kIdcSpectrum);
  tickUntil(2, "Spectrum acquisition finish", positions + 1);
  EXPECT_EQ(dlg->m_nRunState, RUN_FINISHED);
  const std::vector<fs::path> spectra = filesOn("C:\\Spectrum");
  ASSERT_EQ(static_cast<int>(spectra.size()), positions);
  EXPECT_EQ(static_cast<int>(filesOn("C:\\Picture").size()), positions + 2) << "field pictures of both fields";
  EXPECT_EQ(dlg->m_pageInformation.m_List->itemCount(), positions);
  for (const fs::path& s : spectra) {
    const std::string text = bytesOf(s);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1581) << s;
    EXPECT_NE(text.find("\r\n"), std::string::npos);
  }

  // DB > Open...: the connection, on an empty table (the status line says so).
  openDatabase();
  EXPECT_EQ(dlg->Status(), "Prompt:Successful open the DB, the table is empty");
  EXPECT_EQ(Dnumber, 0);

  // Para > Database Data...: the test parameters and the folder of the acquired spectra.
  command(res::kIdParaDatabaseData);
  Tparameter& parameters = dlg->m_dlgTparameter;
  parameters.setItemText(1073, "W1");
  parameters.setItemText(1072, "1");
  parameters.setItemText(1077, "7");
  parameters.setItemText(1076, "E. coli 'K-12'");
  prompts->fileAnswers.push_back(platform::toWindowsPath(spectra.front().string()));
  press(parameters, 1075);
  EXPECT_EQ(Pname, "C:\\Spectrum");
  press(parameters, platform::kIdOk);

  // "Update": one row per spectrum file, the list listed again.
  click(res::kIdcUpdate);
  EXPECT_EQ(dlg->Status(), "Prompt: Successful insert " + std::to_string(positions) + " data");
  EXPECT_EQ(T_ID, 1 + positions);
  EXPECT_EQ(Dnumber, positions);
  ASSERT_EQ(dlg->m_ListRecords->itemCount(), positions);
  std::map<std::string, std::string> idByPath;
  for (const auto& row : db->readRows("select ID, `Project ID`, Name, Rpath, Raman, Wavelength from data")) {
    EXPECT_EQ(row[1], "7");
    EXPECT_EQ(row[2], "E. coli 'K-12'");
    EXPECT_EQ(row[5], "532");
    const fs::path file = platform::toHostPath(row[3]);
    EXPECT_EQ(row[4], bytesOf(file)) << "stored byte for byte: " << row[3];
    idByPath[fs::weakly_canonical(file).string()] = row[0];
  }
  ASSERT_EQ(static_cast<int>(idByPath.size()), positions);

  // What the acquisition knew of each spectrum is recorded with it: the exposure (the instrument's
  // integration time, 1 s), when it was taken (the test's clock runs from 2026-12-18 13:05:07 and
  // a spectrum takes a second or more), the cell's position and its marked picture, as the Cell
  // tab lists them.
  std::map<std::string, int> cellRowByPath;
  const platform::ListControl& cells = *dlg->m_pageInformation.m_List;
  for (int r = 0; r < cells.itemCount(); ++r) cellRowByPath[platform::toHostPath(cells.itemText(r, 3))] = r;
  for (const auto& row : db->readRows("select Rpath, `Acquisition time`, Date, Coordinate, Image from data")) {
    SCOPED_TRACE(row[0]);
    ASSERT_EQ(cellRowByPath.count(platform::toHostPath(row[0])), 1u);
    const int cell = cellRowByPath[platform::toHostPath(row[0])];
    EXPECT_DOUBLE_EQ(std::stod(row[1]), 1.0);
    EXPECT_EQ(row[2].size(), std::string("2026-12-18 13:05:08").size());
    EXPECT_EQ(row[2].rfind("2026-12-18 13:", 0), 0u) << row[2];
    EXPECT_EQ(row[3], cells.itemText(cell, 1));
    EXPECT_EQ(platform::toHostPath(row[4]), platform::toHostPath(cells.itemText(cell, 2)));
    EXPECT_NE(row[4].find("\\Picture\\Picture-"), std::string::npos) << row[4];
  }

  // A click on the first record: its spectrum in the graph, named by its ID.
  clickRecord(0);
  EXPECT_EQ(dlg->m_ctrlGraph.pointCount(), 1581) << "drawn whole, as it was acquired";
  EXPECT_EQ(dlg->m_ctrlGraph.elementName().toStdString(), dlg->m_ListRecords->itemText(0, 0));
  EXPECT_EQ(dlg->m_strSelectedID, dlg->m_ListRecords->itemText(0, 0));

  // DB > Operation...: the editor opens on the open connection; CANCEL lists the table again.
  command(res::kIdDbOperation);
  ASSERT_TRUE(dlg->m_dlgInsert.isVisible());
  press(dlg->m_dlgInsert, platform::kIdCancel);
  EXPECT_FALSE(dlg->m_dlgInsert.isVisible());
  EXPECT_EQ(dlg->m_ListRecords->itemCount(), positions);

  // "Search" by name: every row has that name; the search ends with the connection closed.
  click(res::kIdcSearch);
  ASSERT_TRUE(dlg->m_dlgSearch.isVisible());
  dlg->m_dlgSearch.setChecked(res::search::kCheckName, true);
  dlg->m_dlgSearch.setItemText(res::search::kName, "E. coli 'K-12'");
  press(dlg->m_dlgSearch, platform::kIdOk);
  EXPECT_FALSE(dlg->m_dlgSearch.isVisible());
  EXPECT_EQ(dlg->m_ListRecords->itemCount(), positions);
  EXPECT_FALSE(dlg->m_Database.isOpen());

  // Analysis: with the database closed the identification asks for it; reopened, it names the
  // record of the acquired file given as test spectrum, at distance 0.
  click(res::kIdcEuclidean);
  click(res::kIdcIdentify);
  EXPECT_EQ(dlg->Status(), "Prompt:Please open DB first");
  EXPECT_TRUE(dlg->m_dlgDBset.isVisible());
  press(dlg->m_dlgDBset, platform::kIdOk);
  ASSERT_TRUE(dlg->m_Database.isOpen()) << messagesText();
  EXPECT_EQ(dlg->Status(), "Prompt:Successful open the DB");

  const fs::path test = spectra[spectra.size() / 2];
  prompts->fileAnswers.push_back(platform::toWindowsPath(test.string()));
  click(res::kIdcIdentify);
  EXPECT_EQ(dlg->Status(), "Prompt: Finish!");
  ASSERT_EQ(dlg->m_ListResult->itemCount(), 1);
  EXPECT_EQ(dlg->m_ListResult->itemText(0, 0), idByPath[fs::weakly_canonical(test).string()]);
  EXPECT_EQ(dlg->m_ListResult->itemText(0, 1), "E. coli 'K-12'");
  EXPECT_EQ(dlg->m_ListResult->itemText(0, 2), "0.000000");
  EXPECT_EQ(dlg->m_ctrlGraph.pointCount(), 1581) << "the record named is drawn whole, as the acquisition drew it";
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();

  // "Search" by the acquisition time of 1 s finds the spectra of the run.
  click(res::kIdcSearch);
  dlg->m_dlgSearch.setChecked(res::search::kCheckTime, true);
  dlg->m_dlgSearch.setItemText(res::search::kTimeFrom, "1");
  dlg->m_dlgSearch.setItemText(res::search::kTimeTo, "1");
  press(dlg->m_dlgSearch, platform::kIdOk);
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
  EXPECT_EQ(dlg->m_ListRecords->itemCount(), positions);
}

INSTANTIATE_TEST_SUITE_P(Backends, EndToEndTest, databaseBackends(), testsupport::backendParamName);

}  // namespace
