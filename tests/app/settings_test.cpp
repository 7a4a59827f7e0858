// The parameter dialogs driven through their boxes and buttons, and the shared conversions.

#include <QTest>

#include "main_window_fixture.h"
#include "resources/resource.h"
#include "resources/settings_dialogs.h"
#include "formats/conversions.h"
#include "formats/spectrum_text.h"

namespace {

namespace coor = res::coor;
namespace scell = res::scell;
namespace tparameter = res::tparameter;

// Each row pairs a text with the number it must read as. Reading stops at the first character that
// cannot belong to the number, so "12a5" gives 12 and "1e3" gives 1, with no exponent. A plus sign
// or a space in front already stops it, giving 0. With two points the digits run on and the last
// point sets the decimals: "1.2.3" gives 12.3.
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
  // The table's "-0" row cannot show this, since a floating-point comparison treats -0.0 and 0.0
  // as equal; only the sign bit tells them apart.
  EXPECT_FALSE(std::signbit(CStingtonumber("-0"))) << "minus zero reads as plain zero";
}

// In these literals "\\" is one character, so "C:\\\\Raman" stands for a path with two backslashes
// in a row.
TEST(ConversionsTest, BackslashesAreDoubledAndUndoubled) {
  EXPECT_EQ(escapeBackslashes("C:\\Raman\\a.txt"), "C:\\\\Raman\\\\a.txt");
  EXPECT_EQ(escapeBackslashes("no slashes"), "no slashes");
  EXPECT_EQ(escapeBackslashes(""), "");
  EXPECT_EQ(unescapeBackslashes("C:\\\\Raman\\\\a.txt"), "C:\\Raman\\a.txt");
  // Undoubling only joins pairs, so a path that was never doubled passes through unchanged and
  // keeps its separators.
  EXPECT_EQ(unescapeBackslashes("C:\\Raman\\a.txt"), "C:\\Raman\\a.txt") << "typed single ones stay";
}

// The arrays start uninitialised, so the zeros expected past the third point have to be written by
// the reader itself.
TEST(SpectrumTextTest, ReadsExactlyThePointsAskedForAndZeroFillsTheRest) {
  double x[kSpectrumTextPoints], y[kSpectrumTextPoints];
  readSpectrumText("1600.5\t230.25\r\n-3\t4.5\r\n7\t8", x, y);
  EXPECT_DOUBLE_EQ(x[0], 1600.5);
  EXPECT_DOUBLE_EQ(y[0], 230.25);
  EXPECT_DOUBLE_EQ(x[1], -3);
  EXPECT_DOUBLE_EQ(y[1], 4.5);
  EXPECT_DOUBLE_EQ(x[2], 7) << "a last line without CR LF is read to its end";
  EXPECT_DOUBLE_EQ(y[2], 8);
  // ASSERT rather than EXPECT ends the test at the first wrong point instead of reporting every
  // later one too.
  for (int i = 3; i < kSpectrumTextPoints; ++i) ASSERT_EQ(x[i] + y[i], 0) << i;

  // Line i holds i and 2i, so the point at index 1403 must have y = 2806. The null x shows that a
  // caller may ask for the y values alone.
  std::string longText;
  for (int i = 0; i < 1581; ++i) longText += std::to_string(i) + "\t" + std::to_string(2 * i) + "\r\n";
  readSpectrumText(longText, nullptr, y);
  EXPECT_DOUBLE_EQ(y[1403], 2806);
  // The arrays still hold 7 and 2806 among their earlier values, so an empty text must overwrite
  // old points and not just return.
  readSpectrumText("", x, y);
  EXPECT_EQ(x[0], 0);
  EXPECT_EQ(y[1403], 0);
  // The x text runs to the first TAB, wherever it is: a line without one joins the next.
  readSpectrumText("abc\r\n5\t6\r\n9\r\n", x, y);
  // The first x text is "abc", the line break and "5" together; it begins with a letter and so
  // reads as 0, not 5, while the 6 after the TAB becomes its y.
  EXPECT_EQ(x[0], 0);
  EXPECT_DOUBLE_EQ(y[0], 6);
  EXPECT_DOUBLE_EQ(x[1], 9) << "no TAB left: x from the line, y 0";
  EXPECT_EQ(y[1], 0);
}

class SettingsDialogTest : public MainWindowTest {};

// The boxes of the cell size dialog, for loops that must set them all: a box keeps its text
// between showings, so one left alone would carry an earlier value into the next OK.
constexpr int kScellBoxes[] = {scell::kMinHeight, scell::kMaxHeight, scell::kMinWidth, scell::kMaxWidth,
                               scell::kCellNumber};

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
  // No dialog is closed before the next command, so each command has to return while its dialog is
  // still open.
  for (const auto& d : dialogs) {
    command(d.command);
    EXPECT_TRUE(d.dialog->isVisible()) << d.caption;
    EXPECT_EQ(d.dialog->caption(), d.caption);
  }
  dlg->m_dlgCoor.setItemText(coor::kX, "4.5");
  dlg->m_dlgCoor.dispatch(platform::kIdCancel, platform::Event::Clicked);
  EXPECT_FALSE(dlg->m_dlgCoor.isVisible());
  EXPECT_EQ(X_Correct, 0) << "CANCEL stores nothing";
  command(res::kIdParaCoordinate);
  EXPECT_EQ(dlg->m_dlgCoor.itemText(coor::kX), "4.5") << "boxes keep their text between showings";
}

// Heights are multiplied by 3.6 and widths by 6.5, and the fraction is dropped: 10 gives 36 and 15
// gives 54, while 3 gives 19 from 19.5 and 7 gives 45 from 45.5. The cell number is stored as
// typed.
TEST_F(SettingsDialogTest, CellSizeOkConvertsMicrometresToPixels) {
  command(res::kIdParaCellSet);
  Scell& d = dlg->m_dlgScell;
  d.setItemText(scell::kMinHeight, "10");
  d.setItemText(scell::kMaxHeight, "15");
  d.setItemText(scell::kMinWidth, "3");
  d.setItemText(scell::kMaxWidth, "7");
  d.setItemText(scell::kCellNumber, "250");
  QTest::mouseClick(d.item(platform::kIdOk), Qt::LeftButton);
  EXPECT_EQ(H_Min, 36);
  EXPECT_EQ(H_Max, 54);
  EXPECT_EQ(W_Min, 19);
  EXPECT_EQ(W_Max, 45);
  EXPECT_EQ(Cell_Number, 250);
  EXPECT_FALSE(d.isVisible());

  command(res::kIdParaCellSet);
  // Empty boxes are accepted here and count as 0, replacing the sizes stored by the first OK.
  for (int id : kScellBoxes) d.setItemText(id, "");
  QTest::keyClick(d.item(scell::kMinHeight), Qt::Key_Return);  // Enter is OK
  EXPECT_EQ(H_Min + H_Max + W_Min + W_Max + Cell_Number, 0);

  command(res::kIdParaCellSet);
  // Converted like the others, -4 would give -14 pixels; the stored value has to be 0 instead.
  d.setItemText(scell::kMaxHeight, "-4");
  d.setItemText(scell::kMinHeight, "-2");
  d.dispatch(platform::kIdOk, platform::Event::Clicked);
  EXPECT_EQ(H_Max, 0) << "a negative size counts as 0: the detection's own limits apply";
  EXPECT_EQ(H_Min, 0);
}

TEST_F(SettingsDialogTest, CellSizesWhosePixelsDoNotFitAreRefusedAndTheDialogStaysOpen) {
  // The largest heights and widths keep their pixel counts within a 32-bit int (2147483647):
  // 596523235 x 3.6 = 2147483646 and 330382099 x 6.5 = 2147483643.5; one micrometre more does not.
  // The cell number stops at 20,000 cells, which cover the slide one and a half times.
  const struct {
    // The box under test, the text typed into it, whether OK takes it, the setting it feeds and
    // the value expected there. The last is compared only for accepted rows.
    int box;
    const char* text;
    bool accepted;
    int* setting;
    int pixels;
  } cases[] = {
      {scell::kMaxHeight, "999999999", false, &H_Max, 0},
      {scell::kMaxHeight, "596523236", false, &H_Max, 0},
      {scell::kMaxHeight, "596523235", true, &H_Max, 2147483646},
      {scell::kMaxWidth, "330382100", false, &W_Max, 0},
      {scell::kMaxWidth, "330382099", true, &W_Max, 2147483643},
      {scell::kMinHeight, "99999999999", false, &H_Min, 0},
      {scell::kMinWidth, " -99999999999", false, &W_Min, 0},
      {scell::kCellNumber, "2147483648", false, &Cell_Number, 0},
      {scell::kCellNumber, "2147483647", false, &Cell_Number, 0},
      {scell::kCellNumber, "20001", false, &Cell_Number, 0},
      {scell::kCellNumber, "20000", true, &Cell_Number, 20000},
      // Text that is not a whole number is refused too, whatever box holds it.
      {scell::kCellNumber, "abc", false, &Cell_Number, 0},
      {scell::kCellNumber, "12abc", false, &Cell_Number, 0},
      {scell::kMaxWidth, "7.5", false, &W_Max, 0},
      {scell::kCellNumber, " 40 ", true, &Cell_Number, 40},
  };
  Scell& d = dlg->m_dlgScell;
  for (const auto& c : cases) {
    // Cleared before each case so that a refused OK can be recognised by all the settings still
    // being 0.
    H_Min = H_Max = W_Min = W_Max = Cell_Number = 0;
    prompts->messages.clear();
    command(res::kIdParaCellSet);
    // Only the box under test may cause a refusal, so the others get acceptable text. The valid
    // cell number 5 also exposes a partial store: if OK saved it before refusing a height or
    // width, the sum below would be 5 and not 0.
    for (int id : kScellBoxes) d.setItemText(id, id == scell::kCellNumber ? "5" : "");
    d.setItemText(c.box, c.text);
    d.dispatch(platform::kIdOk, platform::Event::Clicked);
    if (c.accepted) {
      EXPECT_EQ(*c.setting, c.pixels) << c.text;
      EXPECT_FALSE(d.isVisible()) << c.text;
      EXPECT_TRUE(prompts->messages.empty()) << c.text;
    } else {
      EXPECT_EQ(H_Min + H_Max + W_Min + W_Max + Cell_Number, 0) << c.text << ": nothing is stored";
      EXPECT_TRUE(d.isVisible()) << c.text;
      // The message is indexed just below, so the test must stop here if none was shown.
      ASSERT_EQ(prompts->messages.size(), 1u) << c.text;
      const bool height = c.box == scell::kMinHeight || c.box == scell::kMaxHeight;
      // The message has to name the limit of the box at fault: the largest height, the largest
      // width or the range of the cell number.
      EXPECT_NE(prompts->messages[0].text.find(height                        ? "596523235"
                                               : c.box == scell::kCellNumber ? "from 0 to 20000."
                                                                             : "330382099"),
                std::string::npos)
          << prompts->messages[0].text;
      // A refused dialog is still open; cancelling it lets the next case begin with a new showing.
      d.dispatch(platform::kIdCancel, platform::Event::Clicked);
    }
  }
}

// Corrections are stored as typed, with sign and decimals kept and no conversion to pixels.
TEST_F(SettingsDialogTest, CoordinateCorrection) {
  command(res::kIdParaCoordinate);
  dlg->m_dlgCoor.setItemText(coor::kX, "-12.5");
  dlg->m_dlgCoor.setItemText(coor::kY, "3");
  dlg->m_dlgCoor.dispatch(platform::kIdOk, platform::Event::Clicked);
  EXPECT_DOUBLE_EQ(X_Correct, -12.5);
  EXPECT_DOUBLE_EQ(Y_Correct, 3);
}

// A run works through 1 to 10 fields; anything else is refused with the range, and the dialog
// stays open with nothing stored.
TEST_F(SettingsDialogTest, CollectionNumberTakesOneToTenFieldsOnly) {
  // One number serves as both flag and expected value, which works because 0 is itself outside the
  // accepted range. Spaces around a number are allowed, but an empty box is refused here, unlike
  // in the cell size dialog, and "2x" is not cut down to 2.
  const struct {
    const char* text;
    int stored;  // 0: refused
  } cases[] = {{"3", 3}, {"1", 1}, {"10", 10}, {" 7 ", 7}, {"0", 0},  {"11", 0},
               {"-2", 0}, {"", 0},  {"abc", 0}, {"2x", 0}, {"2.5", 0}};
  CColl_Number& d = dlg->m_dlgCollNumber;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    // With 0 set beforehand, a refused text must leave 0 behind, and an accepted one cannot pass
    // on the number stored by the case before.
    C_Number = 0;
    prompts->messages.clear();
    command(res::kIdParaCollectionNumber);
    d.setItemText(res::collnumber::kNumber, c.text);
    d.dispatch(platform::kIdOk, platform::Event::Clicked);
    EXPECT_EQ(C_Number, c.stored);
    EXPECT_EQ(d.isVisible(), c.stored == 0);
    if (c.stored == 0) {
      ASSERT_EQ(prompts->messages.size(), 1u);
      EXPECT_NE(prompts->messages[0].text.find("between 1 and 10"), std::string::npos) << prompts->messages[0].text;
      d.dispatch(platform::kIdCancel, platform::Event::Clicked);
    } else {
      EXPECT_TRUE(prompts->messages.empty());
    }
  }
}

TEST_F(SettingsDialogTest, TestParameterOkAndThePathButton) {
  command(res::kIdParaDatabaseData);
  Tparameter& d = dlg->m_dlgTparameter;
  // Once the dialog has been opened from the menu, Ttest1 must point at the main window.
  EXPECT_EQ(Ttest1, dlg.get());
  d.setItemText(tparameter::kWorkspaceId, "W1");
  d.setItemText(tparameter::kStartId, "5");
  d.setItemText(tparameter::kProjectId, "12");
  // The apostrophes must reach DB_Name exactly as typed, neither doubled nor removed.
  d.setItemText(tparameter::kName, "E. coli 'K12'");
  d.dispatch(platform::kIdOk, platform::Event::Clicked);
  EXPECT_EQ(DB_WID, "W1");
  EXPECT_EQ(T_ID, 5);
  EXPECT_EQ(P_ID, 12);
  EXPECT_EQ(DB_Name, "E. coli 'K12'");
  EXPECT_TRUE(Pname.empty()) << "the path box is not read by OK";

  command(res::kIdParaDatabaseData);
  // Only the start ID changes; the 5 from the first OK must be replaced by 0 and not kept.
  d.setItemText(tparameter::kStartId, "");
  d.dispatch(platform::kIdOk, platform::Event::Clicked);
  EXPECT_EQ(T_ID, 0) << "an empty start ID leaves no test parameter set";
}

TEST_F(SettingsDialogTest, ThePathButtonShowsTheFolderEscapedAndKeepsPnamePlain) {
  Tparameter& d = dlg->m_dlgTparameter;
  command(res::kIdParaDatabaseData);
  // The queued answer stands for the file the user picks. Only its folder is used: "13-5-7.txt" is
  // cut off, along with the backslash before it.
  prompts->fileAnswers.push_back(std::string("C:\\Spectrum\\run 1\\13-5-7.txt"));
  qobject_cast<QAbstractButton*>(d.item(tparameter::kChooseFolder))->click();
  ASSERT_EQ(prompts->fileRequests.size(), 1u);
  EXPECT_EQ(prompts->fileRequests[0].title, "Open");
  ASSERT_EQ(prompts->fileRequests[0].filters.size(), 1u);
  EXPECT_EQ(prompts->fileRequests[0].filters[0].first, "ALL Files(*.*)");
  EXPECT_EQ(Pname, "C:\\Spectrum\\run 1");
  // Box and m_strPath hold the folder with doubled backslashes, while Pname keeps single ones, so
  // the two forms must not be swapped.
  EXPECT_EQ(d.itemText(tparameter::kPath), "C:\\\\Spectrum\\\\run 1");
  EXPECT_EQ(d.m_strPath, "C:\\\\Spectrum\\\\run 1");

  // Cancelling the file prompt must leave both the recorded folder and the shown text as they
  // were.
  qobject_cast<QAbstractButton*>(d.item(tparameter::kChooseFolder))->click();  // no answer queued: cancelled
  EXPECT_EQ(Pname, "C:\\Spectrum\\run 1");
  EXPECT_EQ(d.itemText(tparameter::kPath), "C:\\\\Spectrum\\\\run 1");
}

// The box shows the folder that "Update" records, and nothing else: typing into it does not
// change what it shows (it would not change what is recorded).
TEST_F(SettingsDialogTest, ThePathBoxCannotClaimAFolderItDoesNotRecord) {
  Tparameter& d = dlg->m_dlgTparameter;
  command(res::kIdParaDatabaseData);
  prompts->fileAnswers.push_back(std::string("C:\\Spectrum\\13-5-7.txt"));
  qobject_cast<QAbstractButton*>(d.item(tparameter::kChooseFolder))->click();
  QWidget* box = d.item(tparameter::kPath);
  box->setFocus();
  // End puts the cursor behind the text, where typing would extend the path and Backspace would
  // shorten it if the box took either.
  QTest::keyClick(box, Qt::Key_End);
  QTest::keyClicks(box, "\\Library\\Type1");
  QTest::keyClick(box, Qt::Key_Backspace);
  EXPECT_EQ(d.itemText(tparameter::kPath), "C:\\\\Spectrum");
  // OK must not take the folder from the box either: Pname keeps the single backslashes that the
  // path button gave it.
  d.dispatch(platform::kIdOk, platform::Event::Clicked);
  EXPECT_EQ(Pname, "C:\\Spectrum");
  EXPECT_EQ(box->accessibleName().toStdString(), "Path:") << "still named for screen readers";
  EXPECT_TRUE(box->focusPolicy() & Qt::TabFocus) << "still reached by Tab, to read it";
}

}  // namespace
