#pragma once
// Driving another program's windows on an X11 display: finding a top-level window by class and
// title, listing its descendants, placing the cursor, a synthetic click through the XTest
// extension and button clicks sent straight to one window.
//
// Every call is harmless without a display: when none could be opened (no $DISPLAY, a display
// name that reaches no server) available() is false, nothing is found, lists are empty and the
// actions do nothing. X protocol errors, such as a window that went away between two calls, are
// caught per call and never end the process (Xlib's default handler would); the call then simply
// has no effect or returns nothing for that window.
//
// One object owns one connection and is meant for one thread at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// An X window id (XID). 0 is never a window.
using WindowId = std::uint64_t;

class WindowAutomation {
 public:
  // Connects to the display named in $DISPLAY.
  WindowAutomation();
  // Connects to `displayName` (":1", "unix:1" ...); an empty name means $DISPLAY.
  explicit WindowAutomation(const std::string& displayName);
  ~WindowAutomation();
  WindowAutomation(WindowAutomation&&) noexcept;
  WindowAutomation& operator=(WindowAutomation&&) noexcept;
  WindowAutomation(const WindowAutomation&) = delete;
  WindowAutomation& operator=(const WindowAutomation&) = delete;

  // True when a display is connected.
  bool available() const;
  // True when the display offers the XTest extension, which clickAtCursor() needs.
  bool canSynthesizeInput() const;

  // The application window whose WM_CLASS class part (res_class, not res_name) equals
  // `windowClass` and whose title equals `title`, both compared byte for byte as UTF-8.
  // The title is _NET_WM_NAME when the window has it, else WM_NAME (Latin-1 and compound text
  // are converted to UTF-8). Top-level windows are the children of the root window of the
  // default screen, visited from the top of the stacking order down, so the topmost match wins;
  // under a reparenting window manager the client window inside a frame (the first window
  // marked with WM_STATE, depth first) is tested in place of the frame. Unmapped windows count.
  // Returns nothing when no window matches or no display is connected.
  std::optional<WindowId> findTopLevelWindow(const std::string& windowClass,
                                             const std::string& title);

  // Every descendant of `window`, depth first in pre-order: each child is followed by its own
  // descendants, and the children of one window come in stacking order from bottom to top (the
  // order in which they were created unless restacked). `window` itself is not in the list.
  // Empty for an unknown window or without a display.
  std::vector<WindowId> descendants(WindowId window);

  // Moves the pointer to (x, y) in root-window pixels of the default screen; the server clamps
  // the point to the screen.
  void setCursorPos(int x, int y);
  // The pointer position in root-window pixels; (0, 0) without a display.
  std::pair<int, int> cursorPos();

  // One left-button press and release where the pointer is, through XTest, with no motion: the
  // server delivers it like a real click to whatever window is under the pointer. Returns once
  // the server has processed it. Does nothing without XTest.
  void clickAtCursor();
  // Types `text` (printable ASCII) through XTest into whatever has the keyboard focus, with Shift
  // where a character needs it.
  void typeText(const std::string& text);
  // Presses and releases one key named by its X keysym name ("Return", "Tab", "BackSpace", "a").
  void pressKey(const std::string& keysymName);

  // Sends a left-button press, then a release, to `window` alone (no propagation to its
  // parents): point (0, 0) of the window, no modifier or button state, flagged as sent events.
  // Returns once the server has queued both to the window's owner; nothing happens for a window
  // that no longer exists, and a window whose owner does not listen for buttons ignores them.
  void postButtonClick(WindowId window);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Visits the descendants of `window` in the order of WindowAutomation::descendants(), calling
// `visit(ordinal, child)` with ordinals from 1, until `visit` returns false or the list ends.
// The list is taken once before the first call: windows created meanwhile are not visited, and
// ones destroyed meanwhile are still handed over (acting on them does nothing). Returns the
// number of calls made.
int forEachDescendant(WindowAutomation& automation, WindowId window,
                      const std::function<bool(int ordinal, WindowId child)>& visit);

}  // namespace platform
