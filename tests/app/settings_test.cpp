// The parameter dialogs driven through their boxes and buttons, and the shared conversions.

#include <QTest>

#include "main_window_fixture.h"
#include "resources/resource.h"
#include "formats/conversions.h"
#include "formats/spectrum_text.h"

namespace {

TEST(ConversionsTest, TextToNumberReadsAsTheWorkstationDoes) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"12.5", 12.5}, {"-3.25", -3.25}, {"7", 7},     {"5.", 5},     {".5", 0.5},  {"-.5", -0.5},
      {"1.2.3", 12.3}, {"12a5", 12},    {"12.5a7", 12.5}, {"1e3", 1}, {"+5", 0},    {" 5", 0},
      {"-0", 0},      {"-", 0},         {"", 0},      {"1600.5", 1600.5}, {"0.000", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(CStingtonumber(c.text), c.value) << '"' << c.text << '"';
  EXPECT_FALSE(std::signbit(CStingtonumber("-0"))) << "minus zero reads as plain zero";
}

TEST(ConversionsTest, BackslashesAreDoubledAndUndoubled) {
  EXPECT_EQ(escapeBackslashes("C:\\Raman\\a.txt"), "C:\\\\Raman\\\\a.txt");
  EXPECT_EQ(escapeBackslashes("no slashes"), "no slashes");
  EXPECT_EQ(escapeBackslashes(""), "");
  EXPECT_EQ(unescapeBackslashes("C:\\\\Raman\\\\a.txt"), "C:\\Raman\\a.txt");
  EXPECT_EQ(unescapeBackslashes("C:\\Raman\\a.txt"), "C:\\Raman\\a.txt") << "typed single ones stay";
}

TEST(SpectrumTextTest, ReadsExactlyThePointsAskedForAndZeroFillsTheRest) {
  double x[kSpectrumTextPoints], y[kSpectrumTextPoints];
  readSpectrumText("1600.5\t230.25\r\n-3\t4.5\r\n7\t8", x, y);
  EXPECT_DOUBLE_EQ(x[0], 1600.5);
  EXPECT_DOUBLE_EQ(y[0], 230.25);
  EXPECT_DOUBLE_EQ(x[1], -3);
  EXPECT_DOUBLE_EQ(y[1], 4.5);
  EXPECT_DOUBLE_EQ(x[2], 7) << "a last line without CR LF is read to its end";
  EXPECT_DOUBLE_EQ(y[2], 8);
  for (int i = 3; i < kSpectrumTextPoints; ++i) ASSERT_EQ(x[i] + y[i], 0) << i;

  std::string longText;
  for (int i = 0; i < 1581; ++i) longText += std::to_string(i) + "\t" + std::to_string(2 * i) + "\r\n";
  readSpectrumText(longText, nullptr, y);
  EXPECT_DOUBLE_EQ(y[1403], 2806);
  readSpectrumText("", x, y);
  EXPECT_EQ(x[0], 0);
  EXPECT_EQ(y[1403], 0);
  // The x text runs to the first TAB, wherever it is: a line without one joins the next.
  readSpectrumText("abc\r\n5\t6\r\n9\r\n", x, y);
  EXPECT_EQ(x[0], 0);
  EXPECT_DOUBLE_EQ(y[0], 6);
  EXPECT_DOUBLE_EQ(x[1], 9) << "no TAB left: x from the line, y 0";
  EXPECT_EQ(y[1], 0);
}

class SettingsDialogTest : public MainWindowTest {};

TEST_F(SettingsDialogTest, TheParaMenuShowsEachDialogKeepingItsBoxes) {
  const struct {
    int command;
    platform::Dialog* dialog;
    const char* caption;
  } dialogs[] = {
      {res::kIdParaCoordinate, &dlg->m_dlgCoor, "Coordinate Correction"},
      {res::kIdParaCellSet, &dlg->m_dlgScell, "Ceel Size"},
      {res::kIdParaCollectionNumber, &dlg->m_dlgCollNumber, "Collection Number"},
      {res::kIdParaDatabaseData, &dlg->m_dlgTparameter, "Test Parameter"},
  };
  for (const auto& d : dialogs) {
    command(d.command);
    EXPECT_TRUE(d.dialog->isVisible()) << d.caption;
    EXPECT_EQ(d.dialog->caption(), d.caption);
  }
  dlg->m_dlgCoor.setItemText(1067, "4.5");
  dlg->m_dlgCoor.dispatch(platform::kIdCancel, platform::Event::Clicked);
  EXPECT_FALSE(dlg->m_dlgCoor.isVisible());
  EXPECT_EQ(X_Correct, 0) << "CANCEL stores nothing";
  command(res::kIdParaCoordinate);
  EXPECT_EQ(dlg->m_dlgCoor.itemText(1067), "4.5") << "boxes keep their text between showings";
}

TEST_F(SettingsDialogTest, CellSizeOkConvertsMicrometresToPixels) {
  command(res::kIdParaCellSet);
  Scell& d = dlg->m_dlgScell;
  d.setItemText(1069, "10");
  d.setItemText(1070, "15");
  d.setItemText(1071, "3");
  d.setItemText(1072, "7");
  d.setItemText(1073, "250");
  QTest::mouseClick(d.item(platform::kIdOk), Qt::LeftButton);
  EXPECT_EQ(H_Min, 36);
  EXPECT_EQ(H_Max, 54);
  EXPECT_EQ(W_Min, 19);
  EXPECT_EQ(W_Max, 45);
  EXPECT_EQ(Cell_Number, 250);
  EXPECT_FALSE(d.isVisible());

  command(res::kIdParaCellSet);
  for (int id : {1069, 1070, 1071, 1072, 1073}) d.setItemText(id, "");
  QTest::keyClick(d.item(1069), Qt::Key_Return);  // Enter is OK
  EXPECT_EQ(H_Min + H_Max + W_Min + W_Max + Cell_Number, 0);

  command(res::kIdParaCellSet);
  d.setItemText(1070, "-4");
  d.setItemText(1069, "-2");
  d.dispatch(platform::kIdOk, platform::Event::Clicked);
  EXPECT_EQ(H_Max, 0) << "a negative size counts as 0: the detection's own limits apply";
  EXPECT_EQ(H_Min, 0);
}

TEST_F(SettingsDialogTest, CellSizesWhosePixelsDoNotFitAreRefusedAndTheDialogStaysOpen) {
  // The largest heights and widths keep their pixel counts within a 32-bit int (2147483647):
  // 596523235 x 3.6 = 2147483646 and 330382099 x 6.5 = 2147483643.5; one micrometre more does not.
  // The cell number stops at 20,000 cells, which cover the slide one and a half times.
  const struct {
    int box;
    const char* text;
    bool accepted;
    int* setting;
    int pixels;
  } cases[] = {
      {1070, "999999999", false, &H_Max, 0},   {1070, "596523236", false, &H_Max, 0},
      {1070, "596523235", true, &H_Max, 2147483646}, {1072, "330382100", false, &W_Max, 0},
      {1072, "330382099", true, &W_Max, 2147483643}, {1069, "99999999999", false, &H_Min, 0},
      {1071, " -99999999999", false, &W_Min, 0},    {1073, "2147483648", false, &Cell_Number, 0},
      {1073, "2147483647", false, &Cell_Number, 0}, {1073, "20001", false, &Cell_Number, 0},
      {1073, "20000", true, &Cell_Number, 20000},
  };
  Scell& d = dlg->m_dlgScell;
  for (const auto& c : cases) {
    H_Min = H_Max = W_Min = W_Max = Cell_Number = 0;
    prompts->messages.clear();
    command(res::kIdParaCellSet);
    for (int id : {1069, 1070, 1071, 1072, 1073}) d.setItemText(id, id == 1073 ? "5" : "");
    d.setItemText(c.box, c.text);
    d.dispatch(platform::kIdOk, platform::Event::Clicked);
    if (c.accepted) {
      EXPECT_EQ(*c.setting, c.pixels) << c.text;
      EXPECT_FALSE(d.isVisible()) << c.text;
      EXPECT_TRUE(prompts->messages.empty()) << c.text;
    } else {
      EXPECT_EQ(H_Min + H_Max + W_Min + W_Max + Cell_Number, 0) << c.text << ": nothing is stored";
      EXPECT_TRUE(d.isVisible()) << c.text;
      ASSERT_EQ(prompts->messages.size(), 1u) << c.text;
      EXPECT_NE(prompts->messages[0].text.find(c.box == 1069 || c.box == 1070 ? "596523235"
                                               : c.box == 1073               ? "from 0 to 20000."
                                                                             : "330382099"),
                std::string::npos)
          << prompts->messages[0].text;
      d.dispatch(platform::kIdCancel, platform::Event::Clicked);
    }
  }
}

TEST_F(SettingsDialogTest, CoordinateCorrectionAndCollectionNumber) {
  command(res::kIdParaCoordinate);
  dlg->m_dlgCoor.setItemText(1067, "-12.5");
  dlg->m_dlgCoor.setItemText(1068, "3");
  dlg->m_dlgCoor.dispatch(platform::kIdOk, platform::Event::Clicked);
  EXPECT_DOUBLE_EQ(X_Correct, -12.5);
  EXPECT_DOUBLE_EQ(Y_Correct, 3);

  command(res::kIdParaCollectionNumber);
  dlg->m_dlgCollNumber.setItemText(1071, "3");
  dlg->m_dlgCollNumber.dispatch(platform::kIdOk, platform::Event::Clicked);
  EXPECT_EQ(C_Number, 3);
  EXPECT_FALSE(dlg->m_dlgCollNumber.isVisible());

  command(res::kIdParaCollectionNumber);
  dlg->m_dlgCollNumber.setItemText(1071, "11");
  dlg->m_dlgCollNumber.dispatch(platform::kIdOk, platform::Event::Clicked);
  EXPECT_EQ(C_Number, 3) << "more fields than the workstation holds are refused";
  EXPECT_TRUE(dlg->m_dlgCollNumber.isVisible());
  ASSERT_EQ(prompts->messages.size(), 1u);
  EXPECT_NE(prompts->messages[0].text.find("10"), std::string::npos);
}

TEST_F(SettingsDialogTest, TestParameterOkAndThePathButton) {
  command(res::kIdParaDatabaseData);
  Tparameter& d = dlg->m_dlgTparameter;
  EXPECT_EQ(Ttest1, dlg.get());
  d.setItemText(1073, "W1");
  d.setItemText(1072, "5");
  d.setItemText(1077, "12");
  d.setItemText(1076, "E. coli 'K12'");
  d.setItemText(1074, "ignored");
  d.dispatch(platform::kIdOk, platform::Event::Clicked);
  EXPECT_EQ(DB_WID, "W1");
  EXPECT_EQ(T_ID, 5);
  EXPECT_EQ(P_ID, 12);
  EXPECT_EQ(DB_Name, "E. coli 'K12'");
  EXPECT_TRUE(Pname.empty()) << "the path box is not read by OK";

  command(res::kIdParaDatabaseData);
  d.setItemText(1072, "");
  d.dispatch(platform::kIdOk, platform::Event::Clicked);
  EXPECT_EQ(T_ID, 0) << "an empty start ID leaves no test parameter set";
}

TEST_F(SettingsDialogTest, ThePathButtonShowsTheFolderEscapedAndKeepsPnamePlain) {
  Tparameter& d = dlg->m_dlgTparameter;
  command(res::kIdParaDatabaseData);
  prompts->fileAnswers.push_back(std::string("C:\\Spectrum\\run 1\\13-5-7.txt"));
  qobject_cast<QAbstractButton*>(d.item(1075))->click();
  ASSERT_EQ(prompts->fileRequests.size(), 1u);
  EXPECT_EQ(prompts->fileRequests[0].title, "Open");
  ASSERT_EQ(prompts->fileRequests[0].filters.size(), 1u);
  EXPECT_EQ(prompts->fileRequests[0].filters[0].first, "ALL Files(*.*)");
  EXPECT_EQ(Pname, "C:\\Spectrum\\run 1");
  EXPECT_EQ(d.itemText(1074), "C:\\\\Spectrum\\\\run 1");
  EXPECT_EQ(d.m_strPath, "C:\\\\Spectrum\\\\run 1");

  qobject_cast<QAbstractButton*>(d.item(1075))->click();  // no answer queued: cancelled
  EXPECT_EQ(Pname, "C:\\Spectrum\\run 1");
  EXPECT_EQ(d.itemText(1074), "C:\\\\Spectrum\\\\run 1");
}

}  // namespace
