// The progress in a dialog's status area and the long work that keeps the window alive: passing
// texts that give the status line back, no timer ticks and no second command during the work.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

#include "platform/widgets/dialog.h"
#include "platform/widgets/progress.h"

namespace {

using platform::Event;
using platform::LongWork;

// Control ids shared by the template, the binding and the tests.
constexpr int kStatus = 20;
constexpr int kStart = 21;

const platform::DialogTemplate& statusTemplate() {
  using namespace platform;
  static const DialogTemplate t{
      501, "Status", 200, 120, "MS Shell Dlg", 8, kCaption,
      {
          {kStart, ControlKind::PushButton, "Start", 5, 5, 50, 14},
          {kStatus, ControlKind::Label, "", 4, 90, 150, 12, 0, "Status"},
      }};
  return t;
}

// Records starts and ticks without acting on them, so a test can tell whether a command or a timer
// got through.
class StatusDialog : public platform::Dialog {
 public:
  StatusDialog() : Dialog(statusTemplate()) {
    bind(kStart, Event::Clicked, [this] { ++starts; });
  }
  void OnTimer(int id) override { ticks.push_back(id); }
  int starts = 0;
  std::vector<int> ticks;
};

class ProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dlg.Create());
    dlg.show();
    // The bar is placed by the status label's rectangle, so the dialog has to be created before it
    // is attached.
    progress.attach(dlg, kStatus);
    QApplication::processEvents();
  }
  // The interval is static and outlives the test. One test sets it to 0, and without this reset
  // the following ones would run with that value.
  void TearDown() override { LongWork::setKeepAliveInterval(LongWork::kKeepAliveMs); }

  std::string status() const { return dlg.itemText(kStatus); }

  StatusDialog dlg;
  // Declared after the dialog, so it is destroyed first, while the dialog it is attached to still
  // exists.
  platform::RunProgress progress;
};

TEST_F(ProgressTest, TheBarSitsBelowTheStatusLineAndIsHiddenUntilARunGoes) {
  QProgressBar* bar = progress.bar();
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isVisible());
  const platform::Rect status = dlg.itemRect(kStatus);
  EXPECT_EQ(bar->x(), status.left);
  EXPECT_EQ(bar->width(), status.width());
  EXPECT_GE(bar->y(), status.bottom) << "below the text, not over it";
  EXPECT_LE(bar->geometry().bottom(), bar->parentWidget()->height()) << "inside the window";
  EXPECT_EQ(bar->accessibleName(), "Run progress");
}

TEST_F(ProgressTest, PassingTextsGiveTheStatusLineBackItsOwnText) {
  dlg.setItemText(kStatus, "Location finish");
  progress.show("Spectrum 1 of 36", 1, 36);
  EXPECT_EQ(status(), "Spectrum 1 of 36");
  EXPECT_TRUE(progress.bar()->isVisible());
  EXPECT_EQ(progress.bar()->maximum(), 36);
  EXPECT_EQ(progress.bar()->value(), 1);
  progress.show("Spectrum 7 of 36", 7, 36);
  EXPECT_EQ(progress.bar()->value(), 7);
  progress.finish();
  EXPECT_FALSE(progress.bar()->isVisible());
  EXPECT_EQ(status(), "Location finish") << "the text the progress covered";

  // A text the program puts there meanwhile is its own: it is the one given back, and one put
  // there at the end stays.
  progress.show("Field 1 of 3", 1, 3);
  // Written between two progress texts, this replaces the text remembered from before the run, so
  // finish gives back the newer one.
  dlg.setItemText(kStatus, "Location finish again");
  progress.show("Field 2 of 3", 2, 3);
  progress.finish();
  EXPECT_EQ(status(), "Location finish again");
  progress.show("Field 3 of 3", 3, 3);
  // Here no progress text follows, so finish finds a text that is not its own and has to leave it
  // alone.
  dlg.setItemText(kStatus, "Position finish");
  progress.finish();
  EXPECT_EQ(status(), "Position finish");
}

TEST_F(ProgressTest, AnUnknownTotalShowsABusyBar) {
  progress.show("Spectrum 12", 12, 0);
  EXPECT_EQ(progress.bar()->minimum(), 0);
  // Minimum and maximum both 0 is Qt's sign for a busy bar without a percentage.
  EXPECT_EQ(progress.bar()->maximum(), 0);
  EXPECT_EQ(platform::progressText("Spectrum", 12, 0), "Spectrum 12");
  EXPECT_EQ(platform::progressText("Spectrum", 7, 36), "Spectrum 7 of 36");
}

TEST_F(ProgressTest, LongWorkCountsAfterTheStartTextAndShowsEachPercentOnce) {
  dlg.setItemText(kStatus, "Prompt: Writing data, please wait...");
  {
    // The work takes the text already in the status line as its start text and appends the count
    // in brackets, so that text must be set first.
    LongWork work(&progress, "file", 1000);
    EXPECT_EQ(status(), "Prompt: Writing data, please wait... (file 0 of 1000)");
    work.advance(500);
    EXPECT_EQ(status(), "Prompt: Writing data, please wait... (file 500 of 1000)");
    // 509 of 1000 is 50.9 %, cut to 50 as for 500, so the text stays. 510 reaches 51 and is shown.
    work.advance(509);  // still 50 %
    EXPECT_EQ(status(), "Prompt: Writing data, please wait... (file 500 of 1000)");
    work.advance(510);
    EXPECT_EQ(progress.bar()->value(), 510);
    // Past the expected total the count goes on with a busy bar.
    work.advance(1001);
    EXPECT_EQ(status(), "Prompt: Writing data, please wait... (file 1001)");
    EXPECT_EQ(progress.bar()->maximum(), 0);
  }
  EXPECT_EQ(status(), "Prompt: Writing data, please wait...") << "the start text back at the end";
  EXPECT_FALSE(progress.bar()->isVisible());
}

TEST_F(ProgressTest, DuringLongWorkTheWindowLivesButNoTickAndNoCommandComes) {
  // With no minimum time between keep-alives, the test does not depend on how the default interval
  // falls within its 100 ms.
  LongWork::setKeepAliveInterval(0);
  dlg.setTimer(3, 1);
  // startTaken begins as true, so the check below passes only if the posted call ran and dispatch
  // refused the command.
  bool postedRan = false, startTaken = true;
  {
    LongWork work(&progress, "spectrum", 100);
    // A zero timer waits for the event loop, so it can run during the work only if advance handles
    // events.
    QTimer::singleShot(0, [&] {
      postedRan = true;
      // A command reaching a dialog during the work, as from a click in a message box's loop.
      startTaken = dlg.dispatch(kStart, Event::Clicked);
    });
    QElapsedTimer elapsed;
    elapsed.start();
    // Counts 1 to 100 and then starts again at 1 (100 % 100 + 1), so the total is never passed
    // however many rounds fit into the time.
    for (int i = 1; elapsed.elapsed() < 100; i = i % 100 + 1) work.advance(i);
    EXPECT_TRUE(LongWork::running());
  }
  EXPECT_TRUE(postedRan) << "events were handled during the work";
  EXPECT_FALSE(startTaken);
  EXPECT_EQ(dlg.starts, 0);
  EXPECT_TRUE(dlg.ticks.empty()) << "a 1 ms timer ticked during 100 ms of work";
  // The work ended with the block above, which is what lets ticks and commands through again.
  EXPECT_FALSE(LongWork::running());

  // Afterwards ticks and commands come again.
  QElapsedTimer elapsed;
  // The loop below gives up after two seconds, so a timer that never resumes fails the test
  // instead of hanging it.
  elapsed.start();
  while (dlg.ticks.empty() && elapsed.elapsed() < 2000) QApplication::processEvents();
  EXPECT_FALSE(dlg.ticks.empty());
  EXPECT_TRUE(dlg.dispatch(kStart, Event::Clicked));
  EXPECT_EQ(dlg.starts, 1);
  dlg.killTimer(3);
}

}  // namespace
