// Window automation against a real X server: the fixture program plays the outside stage-move
// dialog, and its own counts of the events it received are the oracle.

#include "platform/widgets/window_automation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/x11/fixture_window.h"
#include "tests/x11/test_display.h"

namespace {

using celvane_test::FixtureReport;
using celvane_test::FixtureWindow;
using platform::WindowAutomation;
using platform::WindowId;

// These two strings are the search keys of the cases below, so cases that start the fixture
// without class or title options rely on it showing exactly this pair. The title has to stay
// spelled as it is, since matching is by exact text.
const std::string kClass = "#32770";
const std::string kTitle = "XYZ Incremential moves";

// Each test gets a fresh automation connection in SetUp, while the display itself is shared
// through testDisplay. Members are destroyed in reverse order, so the fixture program's handle
// goes before the connection.
class X11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto& display = celvane_test::testDisplay();
    if (display.name.empty()) {
      // Skipping is reserved for a machine where no display was named and Xvfb is not on PATH. A
      // named display that refuses connections, or an Xvfb that does not start, fails instead.
      // Both macros return from SetUp, and the test body does not run after either.
      if (display.skip) GTEST_SKIP() << display.problem;
      FAIL() << display.problem;
    }
    automation_.emplace(display.name);
    ASSERT_TRUE(automation_->available());
  }

  // Starts the fixture program; the test stops with a failure when it does not come up.
  FixtureWindow& startFixture(const std::vector<std::string>& options = {}) {
    fixture_.emplace(celvane_test::testDisplay().name, options);
    // ASSERT_TRUE needs a function returning void, so this can only record the failure and carry
    // on. Callers therefore repeat the check with ASSERT_TRUE on started() before they use the
    // window.
    EXPECT_TRUE(fixture_->started()) << fixture_->error();
    return *fixture_;
  }

  // Ends the fixture program and hands back what it counted. startFixture must have run first,
  // because fixture_ is dereferenced unchecked. If no report arrives, the failure is recorded and
  // an empty report returned, so callers assert the sizes before indexing.
  FixtureReport stopFixture() {
    auto report = fixture_->stop();
    EXPECT_TRUE(report) << fixture_->error();
    return report.value_or(FixtureReport{});
  }

  // Optional because the display name is known only in SetUp; past its checks a test body can
  // dereference this freely.
  std::optional<WindowAutomation> automation_;
  std::optional<FixtureWindow> fixture_;
};

TEST_F(X11Test, FindsTheDialogByClassAndTitle) {
  FixtureWindow& fixture = startFixture();
  ASSERT_TRUE(fixture.started());
  auto found = automation_->findTopLevelWindow(kClass, kTitle);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, fixture.window());
}

// One search: the options the fixture is started with, the class and title looked for, and whether
// the fixture's window should come back.
struct FindCase {
  const char* label;
  std::vector<std::string> fixtureOptions;
  std::string windowClass;
  std::string title;
  bool found;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label; otherwise it
// would dump the struct's raw bytes.
void PrintTo(const FindCase& c, std::ostream* out) { *out << c.label; }

class FindTest : public X11Test, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindTest, MatchesClassAndTitleExactly) {
  const FindCase& c = GetParam();
  FixtureWindow& fixture = startFixture(c.fixtureOptions);
  ASSERT_TRUE(fixture.started());
  auto found = automation_->findTopLevelWindow(c.windowClass, c.title);
  if (c.found) {
    ASSERT_TRUE(found);
    // Finding some window is not enough: with --frame the answer must be the dialog's own id, not
    // that of the frame around it.
    EXPECT_EQ(*found, fixture.window());
  } else {
    EXPECT_FALSE(found) << "found 0x" << std::hex << found.value_or(0);
  }
}

// The labels become test names, so they must be unique and free of spaces and punctuation. The
// non-ASCII titles are UTF-8 bytes, such as c3 a9 for one accented letter. A hex escape swallows
// any hex digits after it, so a title whose next letter is a to f would need its literal split
// there.
INSTANTIATE_TEST_SUITE_P(
    Windows, FindTest,
    ::testing::Values(
        FindCase{"TitlePrefix", {}, kClass, "XYZ Incremential move", false},
        FindCase{"TitleTrailingSpace", {}, kClass, kTitle + " ", false},
        FindCase{"TitleOtherCase", {}, kClass, "XYZ incremential moves", false},
        FindCase{"EmptyTitle", {}, kClass, "", false},
        FindCase{"OtherClass", {}, "#32771", kTitle, false},
        FindCase{"ClassIsNotInstanceName", {"--res-class", "Stage"}, kClass, kTitle, false},
        FindCase{"ClassPartMatches", {"--res-class", "Stage"}, "Stage", kTitle, true},
        FindCase{"NetWmNameOnly", {"--title-props", "net"}, kClass, kTitle, true},
        FindCase{"WmNameOnly", {"--title-props", "wm"}, kClass, kTitle, true},
        FindCase{"Latin1WmName",
                 {"--title-props", "wm", "--title", "D\xc3\xa9placements XYZ"},
                 kClass, "D\xc3\xa9placements XYZ", true},
        FindCase{"Utf8NetWmName",
                 {"--title-props", "net", "--title", "XYZ \xce\xbcm moves"},
                 kClass, "XYZ \xce\xbcm moves", true},
        FindCase{"ClientInsideWindowManagerFrame", {"--frame"}, kClass, kTitle, true}),
    [](const auto& info) { return std::string(info.param.label); });

class DescendantsTest : public X11Test, public ::testing::WithParamInterface<int> {};

TEST_P(DescendantsTest, ListsTheTreeDepthFirstInPreOrder) {
  FixtureWindow& fixture = startFixture({"--children", std::to_string(GetParam())});
  ASSERT_TRUE(fixture.started());
  // Checks that the fixture built the requested number of windows before its list serves as the
  // expected answer. The comparison below is of whole vectors, so order counts as well as content.
  ASSERT_EQ(fixture.descendants().size(), static_cast<std::size_t>(GetParam()));
  EXPECT_EQ(automation_->descendants(fixture.window()), fixture.descendants());
}

INSTANTIATE_TEST_SUITE_P(Counts, DescendantsTest, ::testing::Values(0, 1, 11, 14, 40),
                         [](const auto& info) {
                           return std::to_string(info.param) + "Descendants";
                         });

TEST_F(X11Test, DescendantsOfAFrameReachTheNestedDialog) {
  FixtureWindow& fixture = startFixture({"--frame"});
  ASSERT_TRUE(fixture.started());
  // Pre-order puts the dialog ahead of its own descendants, and the frame, being the root of the
  // walk, is not listed.
  std::vector<WindowId> expected{fixture.window()};
  expected.insert(expected.end(), fixture.descendants().begin(), fixture.descendants().end());
  EXPECT_EQ(automation_->descendants(fixture.frame()), expected);
}

TEST_F(X11Test, ForEachDescendantStopsWhenTheVisitorSaysSo) {
  FixtureWindow& fixture = startFixture();
  ASSERT_TRUE(fixture.started());
  std::vector<int> ordinals;
  std::vector<WindowId> visited;
  int calls = platform::forEachDescendant(*automation_, fixture.window(),
                                          [&](int ordinal, WindowId child) {
                                            ordinals.push_back(ordinal);
                                            visited.push_back(child);
                                            // Returns true for ordinals 1 and 2 and false for 3.
                                            // The third call still counts, hence three calls and
                                            // three visited windows.
                                            return ordinal < 3;
                                          });
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(ordinals, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(visited, std::vector<WindowId>(fixture.descendants().begin(),
                                           fixture.descendants().begin() + 3));
}

struct ClickCase {
  int children;
  // This is the part of 5, 6, 11 and 12 that lies within 1..children: 11 children leave 5, 6 and
  // 11, and 4 children leave none.
  std::set<int> expectClicked;  // 1-based ordinals that exist and get the clicks
};

void PrintTo(const ClickCase& c, std::ostream* out) { *out << c.children << " descendants"; }

class PostedClicksTest : public X11Test, public ::testing::WithParamInterface<ClickCase> {};

// The stage-move automation's pattern: ten clicks each to descendants 5, 6, 11 and 12, visiting
// every descendant; a dialog with only eleven has no twelfth to click.
TEST_P(PostedClicksTest, ReachExactlyTheChosenDescendants) {
  const ClickCase& c = GetParam();
  FixtureWindow& fixture = startFixture({"--children", std::to_string(c.children)});
  ASSERT_TRUE(fixture.started());
  const std::set<int> chosen{5, 6, 11, 12};
  int calls = platform::forEachDescendant(*automation_, fixture.window(),
                                          [&](int ordinal, WindowId child) {
                                            if (chosen.count(ordinal)) {
                                              for (int i = 0; i < 10; ++i)
                                                automation_->postButtonClick(child);
                                            }
                                            // Never stops early, so the number of calls must equal
                                            // the number of children even when the last chosen
                                            // ordinal has passed.
                                            return true;
                                          });
  EXPECT_EQ(calls, c.children);

  FixtureReport report = stopFixture();
  // Entry 0 is the dialog and entry i is descendant i, so 14 children give 15 entries. This is an
  // assertion because the loop below indexes up to c.children.
  ASSERT_EQ(report.sent.size(), static_cast<std::size_t>(c.children + 1));
  EXPECT_EQ(report.sent[0].presses + report.sent[0].releases, 0) << "the dialog itself";
  for (int i = 1; i <= c.children; ++i) {
    int expected = c.expectClicked.count(i) ? 10 : 0;
    EXPECT_EQ(report.sent[i].presses, expected) << "descendant " << i;
    EXPECT_EQ(report.sent[i].releases, expected) << "descendant " << i;
  }
  EXPECT_EQ(report.anomalies, 0) << "a sent event not a plain left button at (0, 0)";
  // Posted events are counted under sent, and presses made with the real pointer are listed here,
  // so the two ways of clicking can be told apart.
  EXPECT_TRUE(report.pointerPresses.empty()) << "posting must not move or click the pointer";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, PostedClicksTest,
                         ::testing::Values(ClickCase{14, {5, 6, 11, 12}},
                                           ClickCase{12, {5, 6, 11, 12}},
                                           ClickCase{11, {5, 6, 11}},
                                           ClickCase{4, {}}),
                         [](const auto& info) {
                           return std::to_string(info.param.children) + "Descendants";
                         });

TEST_F(X11Test, ClickAtCursorPressesWhereTheCursorWasPut) {
  if (!automation_->canSynthesizeInput()) GTEST_SKIP() << "the display has no XTest extension";
  startFixture();
  ASSERT_TRUE(fixture_->started());
  automation_->setCursorPos(500, 500);
  EXPECT_EQ(automation_->cursorPos(), std::make_pair(500, 500));
  automation_->clickAtCursor();
  EXPECT_EQ(automation_->cursorPos(), std::make_pair(500, 500)) << "the click must not move";

  FixtureReport report = stopFixture();
  ASSERT_EQ(report.pointerPresses.size(), 1u);
  EXPECT_EQ(report.pointerPresses[0].x, 500);
  EXPECT_EQ(report.pointerPresses[0].y, 500);
  // The reverse of the posted-click test: a click through the pointer must not show up as a sent
  // event in any window.
  for (std::size_t i = 0; i < report.sent.size(); ++i) {
    EXPECT_EQ(report.sent[i].presses, 0) << "window " << i << " got a sent press";
  }
}

TEST_F(X11Test, CursorFollowsSetCursorPos) {
  // The origin comes last on purpose of proof: the cursor then stands at (1000, 3), so reading (0,
  // 0) shows a real move. The server keeps the pointer on the screen, so the points must fit it;
  // the private Xvfb is 1280 by 1024.
  for (auto [x, y] : {std::pair{10, 20}, std::pair{1000, 3}, std::pair{0, 0}}) {
    automation_->setCursorPos(x, y);
    EXPECT_EQ(automation_->cursorPos(), std::make_pair(x, y));
  }
}

// A window that went away leaves calls harmless: Xlib's default error handler would end the
// process on the BadWindow errors these provoke.
TEST_F(X11Test, AWindowThatIsGoneIsHarmless) {
  FixtureWindow& fixture = startFixture();
  ASSERT_TRUE(fixture.started());
  WindowId gone = fixture.window();
  // Both ids are copied while the program still runs. Index 4 is the fifth descendant, and at()
  // throws if the default dialog has fewer.
  WindowId goneChild = fixture.descendants().at(4);
  stopFixture();

  EXPECT_TRUE(automation_->descendants(gone).empty());
  automation_->postButtonClick(goneChild);
  EXPECT_FALSE(automation_->findTopLevelWindow(kClass, kTitle));
  EXPECT_TRUE(automation_->available());
  // X errors arrive asynchronously, so one caused by an earlier request may surface only in a
  // later call. Reading the position back needs a reply from the server, which brings out anything
  // still pending.
  automation_->setCursorPos(7, 8);
  EXPECT_EQ(automation_->cursorPos(), std::make_pair(7, 8)) << "the connection still works";
}

// Without a display every call is a no-op and nothing is found.
TEST(WindowAutomationWithoutDisplay, EverythingIsANoOp) {
  // The value is copied into a string because the pointer from getenv may not survive unsetenv.
  // With the variable gone, an automation given no name has no display to fall back on.
  std::optional<std::string> saved;
  if (const char* d = std::getenv("DISPLAY")) saved = d;
  unsetenv("DISPLAY");

  // The vector moves or copies its elements as it grows, so this also requires that an unconnected
  // WindowAutomation can be relocated.
  std::vector<WindowAutomation> unconnected;
  unconnected.emplace_back();
  unconnected.emplace_back("");
  unconnected.emplace_back(":59999");
  unconnected.emplace_back("not a display");
  for (WindowAutomation& automation : unconnected) {
    EXPECT_FALSE(automation.available());
    EXPECT_FALSE(automation.canSynthesizeInput());
    EXPECT_FALSE(automation.findTopLevelWindow(kClass, kTitle));
    EXPECT_TRUE(automation.descendants(1).empty());
    automation.setCursorPos(500, 500);
    // The position stays (0, 0) although (500, 500) was just requested.
    EXPECT_EQ(automation.cursorPos(), std::make_pair(0, 0));
    automation.clickAtCursor();
    automation.postButtonClick(1);
    int calls = platform::forEachDescendant(automation, 1, [](int, WindowId) { return true; });
    EXPECT_EQ(calls, 0);
  }

  // The environment belongs to the whole process, so later tests would see the change. The checks
  // above are all EXPECT, which lets a failing run still reach this line.
  if (saved) setenv("DISPLAY", saved->c_str(), 1);
}

}  // namespace
