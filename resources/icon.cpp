// The application icon (128): a cell with a Raman trace across it, as an XPM image.

#include "resources/templates.h"

namespace res {

// Returns a pointer to the first of 39 strings: one header, six colour lines and 32 pixel rows.
// The array is static, so the pointer stays valid for the whole run and the caller must not free
// it.
const char* const* applicationIconXpm() {
  // The header gives width 32, height 32, 6 colours and 1 character per pixel, and has to match
  // what follows: a seventh colour needs its own line before the rows and a 7 here. The dots, with
  // colour None, are transparent.
  static const char* const xpm[] = {
      "32 32 6 1",
      ". c None",
      "o c #2E6B3A",
      "c c #9BD77E",
      "n c #3E5FA8",
      "s c #E8413C",
      "h c #D9F5C4",
      "................................",
      "................................",
      "................................",
      "................................",
      "................................",
      "................................",
      "................................",
      "............oooooooo............",
      ".........ooooccccccoooo.........",
      ".......oooccccccccccccooo.......",
      "......ooccccccccccccccccoo......",
      ".....oochhhccccccccccccccoo.....",
      "....oocchhhcccccnnnnncccccoo....",
      "...ooccchhhccccnnnnnnncccccoo...",
      "...ooccccccccccnnnnnnncccccoo...",
      "...occccccccccnnnnnnnnnccccco...",
      "...occcccccccccnssnnnncccccco...",
      "...occcccccccccnssnnnncccccco...",
      "...occccccccccccssnnnccccccco...",
      "...oocssscccccccsscccccssccoo...",
      "...oocscsccccccsssccccsssccoo...",
      "....ooscsccccccscsscccscscoo....",
      ".....sscsccccccsccscccscsso.....",
      ".....soosscccccsccsccsscos......",
      "..ssss.oosssssssccssssooossss...",
      ".........ooooccccccoooo.........",
      "............oooooooo............",
      "................................",
      "................................",
      "................................",
      "................................",
      "................................"
  };
  return xpm;
}

}  // namespace res
