#pragma once
// Synthetic mouse and keyboard input for a window on the X test display: the pointer goes to the
// middle of a control and clicks there through XTest, keys are typed into what has the focus,
// and the screen is saved as a picture after each step.

#include <QString>
#include <QTest>
#include <string>

#include "platform/widgets/window_automation.h"

class QWidget;
namespace platform {
class Dialog;
}

class InputDriver {
 public:
  InputDriver();
  bool available() const { return x_.available() && x_.canSynthesizeInput(); }

  // Clicks the middle of `widget` (or the point `dx`, `dy` inside it) and lets the program
  // handle what follows.
  void click(QWidget* widget);
  void clickAt(QWidget* widget, int dx, int dy);
  // Clicks a box, empties it and types `text` into it.
  void typeInto(QWidget* box, const std::string& text);
  void pressKey(const std::string& keysym);
  // Opens menu `menu` of the dialog's menu bar and chooses `item` (both by their texts).
  void chooseMenu(platform::Dialog& dialog, const QString& menu, const QString& item);
  // Lets the program run for `milliseconds` of real time.
  static void settle(int milliseconds = 120);
  // Runs the program until `done` holds, for at most kPatienceMs; whether it came to hold.
  template <class Condition>
  static bool waitFor(Condition done) {
    return QTest::qWaitFor(done, kPatienceMs);
  }
  // How long a step may take on a busy machine (under the sanitizers, two cores) before it counts
  // as not having happened.
  static constexpr int kPatienceMs = 10000;
  // Saves the whole screen as NN-name.png in the journey folder, and with a window set, the part of
  // the screen its frame covers (what lies over it included) as NN-name-window.png; returns the
  // first file's path.
  std::string screenshot(const std::string& name);
  void setWindow(const QWidget* window) { window_ = window; }

 private:
  platform::WindowAutomation x_;
  int shots_ = 0;
  const QWidget* window_ = nullptr;
};
