#pragma once
// Runs the move_window_fixture program (a stand-in for the outside stage-move dialog) as a child
// process and reads what it reports about its windows and the button events they received.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/window_automation.h"

namespace celvane_test {

struct ButtonCounts {
  int presses = 0;
  int releases = 0;
};

struct PointerPress {
  int x = 0;  // root-window pixels
  int y = 0;
  int index = 0;  // window it landed on: 0 the dialog, 1..N its descendants
};

struct FixtureReport {
  std::vector<ButtonCounts> sent;  // sent (not real) button events per window, index 0 the dialog
  int anomalies = 0;               // sent events that were not a plain left button at (0, 0)
  std::vector<PointerPress> pointerPresses;
};

class FixtureWindow {
 public:
  // Starts the program on `display` with extra options (see move_window_fixture.cpp) and waits
  // up to ten seconds until its windows are mapped and listening. started() tells the outcome.
  FixtureWindow(const std::string& display, const std::vector<std::string>& options = {});
  ~FixtureWindow();  // kills the program if it still runs
  FixtureWindow(const FixtureWindow&) = delete;
  FixtureWindow& operator=(const FixtureWindow&) = delete;

  bool started() const { return started_; }
  const std::string& error() const { return error_; }
  platform::WindowId window() const { return window_; }
  platform::WindowId frame() const { return frame_; }
  // The descendants in the pre-order in which the program built its tree.
  const std::vector<platform::WindowId>& descendants() const { return descendants_; }

  // Asks the program to finish (SIGTERM) and returns its report, or nothing (see error()).
  std::optional<FixtureReport> stop();

 private:
  std::optional<std::string> readLine();

  pid_t pid_ = -1;
  int output_ = -1;
  std::string buffer_;
  bool started_ = false;
  std::string error_;
  platform::WindowId window_ = 0;
  platform::WindowId frame_ = 0;
  std::vector<platform::WindowId> descendants_;
};

}  // namespace celvane_test
