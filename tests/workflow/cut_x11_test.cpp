// The Cut command against a real X server: the fixture program plays the spectrometer
// software's stage-move dialog and counts the clicks each of its windows receives.

#include <cstdlib>
#include <optional>

#include "acquisition/move_window_automation.h"
#include "platform/widgets/window_automation.h"
#include "resources/resource.h"
#include "tests/x11/fixture_window.h"
#include "tests/x11/test_display.h"
#include "workflow_fixture.h"

namespace {

// Each test runs with DISPLAY naming the test server, and the variable is put back afterwards so
// that later tests in the same process see the environment they started with.
class CutTest : public WorkflowTest {
 protected:
  void SetUp() override {
    const auto& display = celvane_test::testDisplay();
    // An empty name means there is no server to test against; the display's skip flag decides
    // whether that counts as a skip or a failure.
    if (display.name.empty()) {
      if (display.skip) GTEST_SKIP() << display.problem;
      FAIL() << display.problem;
    }
    if (const char* d = std::getenv("DISPLAY")) savedDisplay_ = d;
    // Set before the base fixture runs, so that whatever it starts that reads DISPLAY finds the
    // test server.
    setenv("DISPLAY", display.name.c_str(), 1);
    WorkflowTest::SetUp();
  }
  void TearDown() override {
    WorkflowTest::TearDown();
    // An empty optional records that the variable was not set at all, which differs from being set
    // to an empty string, so that case is restored by unsetting it.
    if (savedDisplay_) setenv("DISPLAY", savedDisplay_->c_str(), 1);
    else unsetenv("DISPLAY");
  }
  std::optional<std::string> savedDisplay_;
};

TEST_F(CutTest, ClicksTheFifthSixthEleventhAndTwelfthChildTenTimesEach) {
  celvane_test::FixtureWindow fixture(celvane_test::testDisplay().name, {"--children", "14"});
  ASSERT_TRUE(fixture.started()) << fixture.error();
  command(res::kIdCellCut);
  EXPECT_EQ(dlg->m_hMoveWnd, fixture.window());
  EXPECT_EQ(dlg->m_nClickX, 500);
  EXPECT_EQ(dlg->m_nClickY, 500);
  EXPECT_EQ(k, 14) << "every descendant is enumerated";
  // Four windows, ten clicks each and 500 ms per click make 20000 ms, counted by the fixture's
  // clock.
  EXPECT_EQ(clock->sleptMilliseconds(), 4 * 10 * 500);
  platform::WindowAutomation automation(celvane_test::testDisplay().name);
  EXPECT_EQ(automation.cursorPos(), std::make_pair(500, 500));

  auto report = fixture.stop();
  ASSERT_TRUE(report) << fixture.error();
  // Index 0 is the dialog itself and 1 to 14 are its children, hence 15 entries.
  ASSERT_EQ(report->sent.size(), 15u);
  for (int i = 0; i <= 14; ++i) {
    const int expected = (i == 5 || i == 6 || i == 11 || i == 12) ? 10 : 0;
    EXPECT_EQ(report->sent[i].presses, expected) << "window " << i;
    EXPECT_EQ(report->sent[i].releases, expected) << "window " << i;
  }
  EXPECT_EQ(report->anomalies, 0);
  // The real click reaches the fixture only where the server lets input be synthesized; elsewhere
  // the counts above are the whole check.
  if (automation.canSynthesizeInput()) {
    ASSERT_EQ(report->pointerPresses.size(), 1u) << "one real click to bring the dialog forward";
    EXPECT_EQ(report->pointerPresses[0].x, 500);
    EXPECT_EQ(report->pointerPresses[0].y, 500);
  }
}

TEST_F(CutTest, WithElevenChildrenTheTwelfthIsMissing) {
  celvane_test::FixtureWindow fixture(celvane_test::testDisplay().name, {"--children", "11"});
  ASSERT_TRUE(fixture.started()) << fixture.error();
  command(res::kIdCellCut);
  // The missing twelfth child costs no waiting either: three windows by ten clicks by 500 ms is
  // 15000 ms.
  EXPECT_EQ(clock->sleptMilliseconds(), 3 * 10 * 500);
  auto report = fixture.stop();
  ASSERT_TRUE(report) << fixture.error();
  ASSERT_EQ(report->sent.size(), 12u);
  for (int i = 1; i <= 11; ++i)
    EXPECT_EQ(report->sent[i].presses, (i == 5 || i == 6 || i == 11) ? 10 : 0) << "window " << i;
}

TEST_F(CutTest, WithoutTheWindowSaysWrong4AndLeavesThePointer) {
  platform::WindowAutomation automation(celvane_test::testDisplay().name);
  // No fixture window is started here. The pointer is parked away from (500, 500), the point a
  // successful Cut moves to, so an unwanted move would show.
  automation.setCursorPos(37, 41);
  ASSERT_EQ(automation.cursorPos(), std::make_pair(37, 41));
  command(res::kIdCellCut);
  EXPECT_EQ(dlg->Status(), "wrong 4");
  EXPECT_EQ(automation.cursorPos(), std::make_pair(37, 41));
  EXPECT_EQ(dlg->m_nClickX, 0);
  EXPECT_EQ(clock->sleptMilliseconds(), 0);
}

}  // namespace
