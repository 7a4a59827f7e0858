// The choice of identification method: a radio button per method of the list in the Analysis
// group, and the window running whichever method is behind the checked button, whatever it
// reports and however it ends.

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <thread>

#include "../app/main_window_fixture.h"
#include "app/method_choice.h"
#include "platform/widgets/paths.h"
#include "platform/widgets/picture_control.h"
#include "resources/resource.h"
#include "resources/templates.h"
#include "tests/doubles/scripted_method.h"
#include "tests/support/test_database.h"

namespace {

using platform::ControlKind;
using platform::ControlTemplate;

// The comparisons are strict, so controls that merely share an edge do not overlap: one at x 10 of
// width 40 ends at 50, and a neighbour starting at x 50 fails 50 < 50.
bool overlap(const ControlTemplate& a, const ControlTemplate& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
// The bounds are inclusive: a control flush with the outer one's edge still counts as inside.
bool inside(const ControlTemplate& inner, const ControlTemplate& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

TEST(MethodChoice, TheTemplatesButtonsServeTheirMethodsAndOthersGetButtonsInTheFreePartOfTheGroup) {
  const platform::DialogTemplate& base = res::mainDialog();
  // Two of the four captions already have a button in the template, so the result holds two
  // controls more than the base.
  const platform::DialogTemplate tpl =
      withMethodButtons(base, "Analysis", {"Euclidean Distance", "SVM", "Correlation", "A fourth method"});
  EXPECT_EQ(radioButtonId(tpl, "Euclidean Distance"), res::kIdcEuclidean);
  EXPECT_EQ(radioButtonId(tpl, "SVM"), res::kIdcSvm);
  ASSERT_EQ(tpl.controls.size(), base.controls.size() + 2);
  const ControlTemplate* group = nullptr;
  for (const ControlTemplate& c : base.controls)
    if (c.kind == ControlKind::GroupBox && c.text == "Analysis") group = &c;
  ASSERT_NE(group, nullptr);

  // The ids run on from 1200 in list order, and methods served by the template use none up:
  // "Correlation" is third in the list yet gets the first id.
  const std::vector<std::pair<std::string, int>> added = {{"Correlation", 1200}, {"A fourth method", 1201}};
  for (std::size_t k = 0; k < added.size(); ++k) {
    // New buttons are appended behind the template's own controls, so the k-th added one sits at
    // the base's count plus k.
    const ControlTemplate& button = tpl.controls[base.controls.size() + k];
    SCOPED_TRACE(button.text);
    EXPECT_EQ(button.text, added[k].first);
    EXPECT_EQ(button.id, added[k].second);
    EXPECT_EQ(radioButtonId(tpl, added[k].first), added[k].second);
    EXPECT_EQ(button.kind, ControlKind::Radio);
    EXPECT_TRUE(button.style & platform::kTabStop);
    EXPECT_TRUE(inside(button, *group));
    // It covers nothing: no control of the template, no other group, no other added button.
    for (const ControlTemplate& other : tpl.controls) {
      // The button is told from the rest by its address, which works because both references point
      // into the same vector. The Analysis group is left out since it must contain the button and
      // so overlaps it.
      if (&other == &button || (other.kind == ControlKind::GroupBox && other.text == "Analysis")) continue;
      EXPECT_FALSE(overlap(button, other)) << "covers " << other.id << " " << other.text;
      EXPECT_NE(other.id, button.id);
    }
  }
  // Methods the template serves add nothing.
  EXPECT_EQ(withMethodButtons(base, "Analysis", {"SVM", "Euclidean Distance"}).controls.size(), base.controls.size());
}

class MethodWindowTest : public MainWindowTest {
 protected:
  // A skip or a failed assertion returns from here with db possibly null; the test body is then
  // not run, but TearDown still is.
  void SetUp() override {
    MainWindowTest::SetUp();
    std::string unavailable, failure;
    db = testsupport::TestDatabase::create(testsupport::Backend::kSqlite, {}, &unavailable, &failure);
    if (!unavailable.empty()) GTEST_SKIP() << unavailable;
    ASSERT_TRUE(db) << failure;
    ASSERT_TRUE(dlg->m_Database.open(db->connectString()).ok());
  }
  // The window's teardown comes first, while the database its connection was opened on still
  // exists.
  void TearDown() override {
    MainWindowTest::TearDown();
    db.reset();
  }

  // Puts `method` behind the k-th button of the list and presses "Search" with it checked, a test
  // spectrum whose first intensity is 7 chosen in the file dialog.
  void searchWith(std::size_t k, std::unique_ptr<identification::IdentificationMethod> method) {
    // The window's list takes ownership and the method that was there is destroyed, while the
    // button keeps its id and caption. A reference the caller kept to the scripted method stays
    // valid until this slot is filled again.
    dlg->identificationMethods_[k] = std::move(method);
    const std::string windowsPath = "C:\\tests\\test.txt";
    const std::filesystem::path host = platform::toHostPath(windowsPath);
    std::filesystem::create_directories(host.parent_path());
    // One line here and fifteen from the loop (101 to 115) make the 16. The first intensity
    // differs from the 8s so that a test can recognise it in what the method received.
    std::string text = "100\t7\r\n";  // 16 points, the fewest a spectrum file holds
    for (int x = 101; x < 116; ++x) text += std::to_string(x) + "\t8\r\n";
    // The stream is a temporary, closed at the end of this statement, so the whole text is on disk
    // before the click below has it read.
    std::ofstream(host, std::ios::binary) << text;
    // The answer has to be queued before the click, which is what asks for the file.
    prompts->fileAnswers.push_back(windowsPath);
    dlg->setChecked(dlg->methodButtons_[k], true);
    click(res::kIdcIdentify);
  }

  std::unique_ptr<testsupport::TestDatabase> db;
};

TEST_F(MethodWindowTest, TheWindowsButtonsAreTheListsMethodsInItsOrder) {
  // Fatal on a mismatch, because the loop indexes both lists with the same k.
  ASSERT_EQ(dlg->methodButtons_.size(), dlg->identificationMethods_.size());
  for (std::size_t k = 0; k < dlg->methodButtons_.size(); ++k) {
    const int id = dlg->methodButtons_[k];
    ASSERT_NE(dlg->item(id), nullptr) << k;
    EXPECT_EQ(dlg->itemText(id), dlg->identificationMethods_[k]->info().caption);
  }
}

TEST_F(MethodWindowTest, ItShowsTheRowsTheSpectrumAndTheNoteOfAnyMethodOnTheThreadItAsksFor) {
  for (const identification::ProgressKind kind : {identification::ProgressKind::kStoredSpectra, identification::ProgressKind::kNone}) {
    SCOPED_TRACE(static_cast<int>(kind));
    auto method = std::make_unique<identification::ScriptedMethod>(
        identification::MethodInfo{"Scripted", "scripted", "a test", "score", "", kind});
    // Taken before the pointer is moved away; moving a unique_ptr leaves the object where it is,
    // so the results can be checked through this reference after the search.
    identification::ScriptedMethod& scripted = *method;
    // With two decimals 1.23456 is shown as 1.23 and 0.5 is padded to 0.50. The second row has no
    // ID and must be listed all the same.
    scripted.result.rows = {{"A1", "alpha", 1.23456}, {"", "beta", 0.5}};
    scripted.result.decimals = 2;
    std::string raman;
    // The x values run from 500 to 1903 in steps of one, which is why index 3 is expected to hold
    // 503.
    for (int i = 0; i < 1404; ++i) raman += std::to_string(500 + i) + "\t" + std::to_string(i % 13) + "\r\n";
    scripted.result.shown = identification::pointsOfText(raman);
    scripted.result.shownRpath = "C:\\Spectrum\\A1.txt";
    scripted.result.shownImage = platform::toWindowsPath(std::filesystem::absolute("data/cell.bmp").string());
    scripted.result.note = "2 things were odd";
    scripted.progressSteps = 3;
    searchWith(0, std::move(method));

    EXPECT_EQ(scripted.calls, 1);
    EXPECT_EQ(scripted.firstValue, 7.0) << "the test spectrum the file gave";
    EXPECT_TRUE(scripted.databaseOpen);
    // Both sides are booleans: a kStoredSpectra method must have run on this thread, the window's
    // own, and a kNone method on another one.
    EXPECT_EQ(scripted.calledOn == std::this_thread::get_id(), kind == identification::ProgressKind::kStoredSpectra);
    ASSERT_EQ(dlg->m_ListResult->itemCount(), 2);
    EXPECT_EQ(dlg->m_ListResult->itemText(0, 0), "A1");
    EXPECT_EQ(dlg->m_ListResult->itemText(0, 2), "1.23");
    EXPECT_EQ(dlg->m_ListResult->itemText(1, 1), "beta");
    EXPECT_EQ(dlg->m_ListResult->itemText(1, 2), "0.50");
    EXPECT_EQ(dlg->Status(), "Prompt: Finish! 2 things were odd.");
    EXPECT_EQ(dlg->m_ctrlGraph.pointCount(), 1404);
    EXPECT_EQ(dlg->m_ctrlGraph.elementName().toStdString(), "C:\\Spectrum\\A1.txt");
    EXPECT_EQ(dlg->m_dSpecX[3], 503.0);
    // The graph names the test spectrum by the Windows path picked in the dialog, not by the host
    // path it was written to.
    EXPECT_EQ(dlg->m_ctrlGraph.testName().toStdString(), "Test spectrum C:\\tests\\test.txt");
    EXPECT_EQ(dlg->m_Picture->path(), scripted.result.shownImage);
    EXPECT_TRUE(prompts->messages.empty());
    EXPECT_FALSE(dlg->m_Progress.shown());
  }
}

TEST_F(MethodWindowTest, AFailureOrNothingFoundIsToldAsTheMethodSays) {
  using identification::ProgressKind;
  // A case with neither failure nor throwText is a search that succeeds without rows, since the
  // loop sets none.
  struct Case {
    const char* name;
    ProgressKind kind;
    const char* failureStatus;
    std::string failure, throwText, note;
    std::string status;   // afterwards
    std::string message;  // of the one message box, or none
  };
  // The status expected to remain when a failing method names no status of its own, or when
  // nothing is found and there is no note.
  const std::string prompt = "Prompt: Ongoing test, please wait a moment.";
  // A returned failure is shown word for word, while a thrown text gets "The Scripted
  // identification failed: " in front. Finding nothing brings up no message box; a note, if there
  // is one, goes into the status.
  const Case cases[] = {
      {"failure, status kept", ProgressKind::kStoredSpectra, "", "The table is gone.", "", "", prompt, "The table is gone."},
      {"failure with its status", ProgressKind::kNone, "Prompt: No scripted identification.", "Cannot train.", "", "",
       "Prompt: No scripted identification.", "Cannot train."},
      {"thrown on the worker", ProgressKind::kNone, "Prompt: Broken.", "", "out of luck", "", "Prompt: Broken.",
       "The Scripted identification failed: out of luck"},
      {"nothing found", ProgressKind::kStoredSpectra, "", "", "", "", prompt, ""},
      {"nothing found, with a note", ProgressKind::kStoredSpectra, "", "", "", "4 were odd", "Prompt: 4 were odd, no result.",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Messages pile up across searches, so they are emptied for the count of one below to hold in
    // every case.
    prompts->messages.clear();
    // A row left from before shows that the list is emptied even when the method fails.
    dlg->m_ListResult->insertItem(0, "old");
    auto method = std::make_unique<identification::ScriptedMethod>(
        identification::MethodInfo{"Scripted", "scripted", "a test", "score", c.failureStatus, c.kind});
    method->failure = c.failure;
    method->throwText = c.throwText;
    method->result.note = c.note;
    // Slot 1 rather than 0, so the checked button, not the first in the list, must decide which
    // method runs.
    searchWith(1, std::move(method));
    EXPECT_EQ(dlg->m_ListResult->itemCount(), 0);
    EXPECT_EQ(dlg->Status(), c.status);
    if (c.message.empty()) {
      EXPECT_TRUE(prompts->messages.empty());
    } else {
      ASSERT_EQ(prompts->messages.size(), 1u);
      EXPECT_EQ(prompts->messages[0].text, c.message);
    }
  }
}

}  // namespace
