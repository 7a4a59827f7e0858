/*
 * Finds a dialog, brings it forward with one real click, then walks its descendants and posts
 * clicks to the chosen ones. EnumChildProc receives just a window, so the running count and the
 * connection reach it through two globals set right before the walk; runs must therefore not
 * overlap.
 */
#include "acquisition/move_window_automation.h"

#include "platform/widgets/clock.h"

int k = 0;

namespace {

// The connection of the enumeration in progress; null outside clickMoveWindowButtons.
platform::WindowAutomation* activeAutomation = nullptr;

}  // namespace

bool EnumChildProc(platform::WindowId hwnd, std::int32_t) {
  ++k;
  if (activeAutomation && acquisition::isMoveButtonOrdinal(k)) {
    for (int click = 0; click < acquisition::kClicksPerButton; ++click) {
      activeAutomation->postButtonClick(hwnd);
      platform::clock().sleep(acquisition::kClickPauseMs);
    }
  }
  return true;
}

namespace acquisition {

bool isMoveButtonOrdinal(int ordinal) { return ordinal == 5 || ordinal == 6 || ordinal == 11 || ordinal == 12; }

MoveWindowResult clickMoveWindowButtons(platform::WindowAutomation& automation) {
  MoveWindowResult result;
  auto window = automation.findTopLevelWindow(kMoveWindowClass, kMoveWindowTitle);
  if (!window) return result;
  result.found = true;
  result.window = *window;
  automation.setCursorPos(kActivationPointX, kActivationPointY);
  automation.clickAtCursor();

  // Without this reset a second run would go on from the old total: after twelve descendants it
  // would start at 13 and match no ordinal.
  k = 0;
  activeAutomation = &automation;
  result.visited = platform::forEachDescendant(automation, *window, [](int, platform::WindowId child) {
    return EnumChildProc(child, 0);
  });
  activeAutomation = nullptr;
  return result;
}

}  // namespace acquisition
