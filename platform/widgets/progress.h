#pragma once
// Progress of long work in a dialog's status area, and keeping the window alive while a handler
// works through a long loop on the user-interface thread.
//
// RunProgress is a bar just below the status line. While a run goes the status line says how far
// it is ("Spectrum 7 of 36"); those texts are passing ones: when the run ends the status line
// shows the program's own text again, the last one the program put there (or the one it puts
// there at the end).
//
// LongWork marks a loop that runs inside one handler (a recording, an identification). Its
// count follows the text the handler showed as it began: "Prompt: Writing data, please wait...
// (file 3 of 40)". While one lives:
//   - its advance() repaints the window now and then (at most every kKeepAliveMs), without
//     taking user input: input waits until the handler returns, as it would for any handler;
//   - no dialog runs a command handler (dispatch refuses), so a click in another window, say in
//     a message box's modal loop, cannot start a second run or close a connection under the
//     loop;
//   - no window timer is delivered, so the timer-driven runs do not step in the middle of it; a
//     timer's ticks do not pile up meanwhile.

#include <QElapsedTimer>
#include <string>

class QProgressBar;

namespace platform {

class Dialog;

class RunProgress {
 public:
  RunProgress() = default;
  RunProgress(const RunProgress&) = delete;
  RunProgress& operator=(const RunProgress&) = delete;

  // Puts the bar into `dialog` (created, at its template's size) below its control `statusId`, as
  // wide as it, hidden; it follows the dialog's size as the status line does.
  void attach(Dialog& dialog, int statusId);

  // Shows `done` of `total` on the bar and `text` on the status line; a total of 0 or less is
  // unknown: the bar shows that it is busy.
  void show(const std::string& text, int done, int total);
  // Hides the bar and gives the status line back its own text (see the top of this file). Does
  // nothing when no progress is shown.
  void finish();

  bool shown() const { return shown_; }
  int done() const { return done_; }
  // The status line's text now.
  std::string statusText() const;
  QProgressBar* bar() const { return bar_; }

 private:
  Dialog* dialog_ = nullptr;
  int statusId_ = 0;
  QProgressBar* bar_ = nullptr;  // owned by the dialog's window
  bool shown_ = false;
  int done_ = 0;
  std::string ownText_;    // the program's text the progress covers
  std::string shownText_;  // the progress text on the status line
};

// "<what> <done> of <total>", or "<what> <done>" when the total is 0 or less.
std::string progressText(const std::string& what, int done, int total);

class LongWork {
 public:
  static constexpr int kKeepAliveMs = 50;

  // Starts showing "<status text> (<what> 0 of <total>)" on `progress` (attached, or null for no
  // progress), the status text being the one the status line shows now.
  LongWork(RunProgress* progress, std::string what, int total);
  ~LongWork();
  LongWork(const LongWork&) = delete;
  LongWork& operator=(const LongWork&) = delete;

  // `done` items of the work are through. Shows it when the shown percentage changes (at most a
  // hundred texts for any number of items) and keeps the window alive. Past the total, the
  // total counts as unknown.
  void advance(int done);

  // Whether any LongWork is alive.
  static bool running();
  // The least time between two keep-alive passes, in milliseconds (kKeepAliveMs unless a test
  // asks for a pass on every advance with 0).
  static void setKeepAliveInterval(int milliseconds);

 private:
  RunProgress* progress_;
  std::string what_;
  std::string startText_;
  int total_;
  int shownPercent_ = -1;
  QElapsedTimer sinceAlive_;
};

// Handles the window system's and the program's pending events except user input: paints,
// exposes, window-manager pings, posted events. Window timers wait while a LongWork runs.
void keepWindowAlive();

}  // namespace platform
