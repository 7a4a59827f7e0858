#pragma once
// Driving the spectrometer software's stage-move dialog, "XYZ Incremential moves", by synthetic
// mouse input: one real click at a fixed screen point to bring it forward, then ten posted
// clicks, half a second apart, to each of its fifth, sixth, eleventh and twelfth descendant
// windows (the incremental-move buttons), in the window system's enumeration order.
//
// Runs on the calling thread and blocks it for 500 ms per posted click (20 s for a dialog with
// twelve or more descendants); the pauses go through platform::clock().

#include <cstdint>

#include "platform/widgets/window_automation.h"

namespace acquisition {

inline constexpr const char* kMoveWindowClass = "#32770";
inline constexpr const char* kMoveWindowTitle = "XYZ Incremential moves";
inline constexpr int kActivationPointX = 500;  // screen pixels
inline constexpr int kActivationPointY = 500;
inline constexpr int kClicksPerButton = 10;
inline constexpr int kClickPauseMs = 500;

// True for the ordinals (from 1, enumeration order) of the descendants that are clicked.
bool isMoveButtonOrdinal(int ordinal);

struct MoveWindowResult {
  bool found = false;          // false: no such window (or no display); nothing was done
  platform::WindowId window = 0;
  int visited = 0;             // descendants enumerated
};

// Finds the dialog, clicks once at the activation point and posts the button clicks.
MoveWindowResult clickMoveWindowButtons(platform::WindowAutomation& automation);

}  // namespace acquisition

// Descendants of the stage-move dialog visited so far by the current Cut command.
extern int k;

// The per-descendant step of the Cut command: counts the child in `k` and, when it is one of
// the move buttons, posts the ten clicks to it. `lParam` is not read. Returns true so that the
// enumeration goes on to the last descendant. Acts only while clickMoveWindowButtons runs.
bool EnumChildProc(platform::WindowId hwnd, std::int32_t lParam);
