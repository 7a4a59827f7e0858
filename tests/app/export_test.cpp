// File > Export...: the record list and the Result as CSV, the plot as PNG or SVG.

#include <QImage>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "main_window_fixture.h"
#include "platform/widgets/export.h"
#include "platform/widgets/paths.h"
#include "resources/resource.h"

namespace {

// Each test queues a path as the scripted dialog's answer, triggers the export command, then reads
// the written file back or checks the message shown. The answer has to be queued before the
// command runs, because the dialog is answered during the command. Lists and plot are filled
// straight through the window's controls, so no database or instrument takes part. Tests name
// Windows paths and toHostPath turns them into host paths. The folder C:\export exists only from
// SetUp to TearDown, so no file carries over into the next test.
std::string readFile(const std::string& windowsPath) {
  std::ifstream in(platform::toHostPath(windowsPath), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CsvFieldTest, QuotesOnlyFieldsThatNeedIt) {
  // A comma, a quote or a line break brings quotes around the field, and a tab alone does not.
  // Quotes inside are doubled: say "hi" becomes "say ""hi""".
  const std::pair<const char*, const char*> cases[] = {
      {"W1-5", "W1-5"},           {"", ""},
      {"E. coli, K12", "\"E. coli, K12\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"400\t5\r\n401\t6\r\n", "\"400\t5\r\n401\t6\r\n\""}, {"tab\tonly", "tab\tonly"},
  };
  for (auto [text, field] : cases) EXPECT_EQ(platform::csvField(text), field) << text;
}

class ExportTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // The export does not make a missing folder itself: the last test gets an error message for
    // one, so this one must exist first.
    std::filesystem::create_directories(platform::toHostPath("C:\\export"));
  }
  void TearDown() override {
    std::filesystem::remove_all(platform::toHostPath("C:\\export"));
    MainWindowTest::TearDown();
  }
  void exportTo(int command, const std::string& chosen) {
    prompts->fileAnswers.push_back(chosen);
    // The parameter hides the inherited method of the same name, hence this->.
    this->command(command);
  }
};

TEST_F(ExportTest, TheResultAndTheRecordsAsCsvInTheOrderShown) {
  platform::ListControl* result = dlg->m_ListResult;
  result->insertItem(0, "W1-2");
  result->setItemText(0, 1, "E. coli, \"K12\"");
  result->setItemText(0, 2, "0.000000");
  result->insertItem(1, "W1-10");
  result->setItemText(1, 1, "B. subtilis");
  result->setItemText(1, 2, "12.500000");
  // The chosen name has no ending; the file read back below shows that .csv is added.
  exportTo(res::kIdFileExportResult, "C:\\export\\result");
  ASSERT_TRUE(prompts->messages.empty()) << prompts->messages.front().text;
  const platform::FileDialogRequest& asked = prompts->fileRequests.back();
  EXPECT_EQ(asked.kind, platform::FileDialogRequest::Kind::Save);
  EXPECT_EQ(asked.filters.front(), (std::pair<std::string, std::string>{"CSV (*.csv)", "*.csv"}));
  EXPECT_EQ(readFile("C:\\export\\result.csv"),
            "ID,Name,Value\r\n"
            "W1-2,\"E. coli, \"\"K12\"\"\",0.000000\r\n"
            "W1-10,B. subtilis,12.500000\r\n");
  EXPECT_EQ(dlg->Status(), "Prompt: Result exported to C:\\export\\result.csv");

  // The record list: 26 columns, its spectrum texts whole, its rows as sorted on screen.
  platform::ListControl* records = dlg->m_ListRecords;
  std::vector<std::vector<std::string>> rows = {{"W1-10", "1", "x"}, {"W1-9", "1", "y"}};
  // Only the first row is filled up to 26 fields. The second keeps three, so the export has to
  // supply its empty ones.
  rows[0].resize(26);
  rows[0][9] = "400\t5\r\n401\t6\r\n";
  records->appendRows(rows);
  // W1-10 was added first, but 9 sorts before 10, so the file must begin with W1-9.
  records->sortByColumn(0, Qt::AscendingOrder);
  exportTo(res::kIdFileExportRecords, "C:\\export\\records.csv");
  const std::string csv = readFile("C:\\export\\records.csv");
  const std::string header =
      "ID,Project ID,Name,Temperature_sample,Coordinate,Image,Rpath,Date,Humidity,Raman,Operator,Medium,Shaking,"
      "Incubation time,OD,Note,Slide,Power,Temperature,Note_instrument,Laser,Filter,Grating,Objective,"
      "Acquisition time,Wavelength\r\n";
  // 26 columns need 25 commas: 2 + 23 in the short row, and 2 + 7 before the quoted spectrum of
  // column 9 plus 16 after it in the other.
  EXPECT_EQ(csv, header + "W1-9,1,y" + std::string(23, ',') + "\r\n" + "W1-10,1,x,,,,,,,\"400\t5\r\n401\t6\r\n\"" +
                     std::string(16, ',') + "\r\n");
}

TEST_F(ExportTest, ThePlotAsPngOrSvgAtItsSizeOnScreen) {
  for (int i = 0; i < 50; ++i) dlg->m_ctrlGraph.PlotXY(400 + i, i * i, 0);
  // The points run from x 400 to 449 and y 0 to 2401, so the whole curve lies within these axes.
  dlg->m_ctrlGraph.SetRange(400, 450, 0, 2500);
  exportTo(res::kIdFileExportPlot, "C:\\export\\plot");
  ASSERT_TRUE(prompts->messages.empty()) << prompts->messages.front().text;
  const QImage png(QString::fromStdString(platform::toHostPath("C:\\export\\plot.png")));
  ASSERT_FALSE(png.isNull()) << "a name without an ending is a PNG";
  EXPECT_EQ(png.size(), dlg->m_ctrlGraph.size());
  EXPECT_NE(png.pixel(png.width() / 2, png.height() / 2), png.pixel(0, 0)) << "something is drawn";
  EXPECT_EQ(dlg->Status(), "Prompt: Plot exported to C:\\export\\plot.png");

  // An ending in capitals still selects SVG, and the file keeps the name exactly as typed.
  exportTo(res::kIdFileExportPlot, "C:\\export\\plot.SVG");
  const std::string svg = readFile("C:\\export\\plot.SVG");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("Raman Spectrum"), std::string::npos) << "the plot's caption is in the drawing";
}

TEST_F(ExportTest, AFileThatCannotBeWrittenIsReported) {
  exportTo(res::kIdFileExportResult, "C:\\export\\no such folder\\result.csv");
  ASSERT_EQ(prompts->messages.size(), 1u);
  EXPECT_EQ(prompts->messages[0].text, "The file C:\\export\\no such folder\\result.csv could not be written");
  exportTo(res::kIdFileExportPlot, "C:\\export\\no such folder\\plot.png");
  ASSERT_EQ(prompts->messages.size(), 2u);
  // An empty optional stands for the dialog being cancelled.
  prompts->fileAnswers.push_back(std::nullopt);
  command(res::kIdFileExportRecords);
  EXPECT_EQ(prompts->messages.size(), 2u) << "a cancelled dialog writes nothing";
}

}  // namespace
