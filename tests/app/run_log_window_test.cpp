// The run log of a day at the workstation: every run and what the status line said, with its
// time, in C:\Log\celvane.log and in View > Log.

#include <QPlainTextEdit>
#include <QTest>

#include "main_window_fixture.h"
#include "platform/widgets/run_log.h"
#include "resources/resource.h"

namespace {

class RunLogWindowTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    before_ = platform::runLogText().size();
  }
  // The lines logged since the test began, without their time.
  std::vector<std::string> logged() const {
    std::vector<std::string> lines;
    const std::string text = platform::runLogText().substr(before_);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      lines.push_back(text.substr(at + std::string("2026-12-18 13:05:07  ").size(), end - at - 21));
      at = end + 1;
    }
    return lines;
  }
  std::size_t before_ = 0;
};

TEST_F(RunLogWindowTest, RunsAndTheStatusLinesTextsAreLoggedAndShown) {
  const std::string stamp = "2026-12-18 13:05:07  ";
  command(res::kIdCellPosition);
  command(res::kIdCellStop);
  dlg->SetStatus("Position finish");
  click(res::kIdcSpectrum);
  command(res::kIdCellMove);
  EXPECT_EQ(logged(), (std::vector<std::string>{"Positioning started: 1 field(s)", "Stopped at field 0 of 1",
                                                "Position finish",
                                                "Spectrum acquisition started", "Stage tour started"}));
  EXPECT_EQ(platform::runLogText().substr(before_, stamp.size()), stamp) << "each entry begins with its time";

  command(res::kIdViewLog);
  ASSERT_TRUE(dlg->logWindow_.isVisible());
  const QString shown = dlg->logWindow_.text()->toPlainText();
  EXPECT_TRUE(shown.endsWith(QString::fromStdString(stamp) + "Stage tour started")) << shown.toStdString();
  clock->advance(61000);
  dlg->SetStatus("Spectrum acquisition finish");
  EXPECT_TRUE(dlg->logWindow_.text()->toPlainText().endsWith("2026-12-18 13:06:08  Spectrum acquisition finish"));
}

}  // namespace
