// Connects the standard-library image and specimen code to the host: it opens its files through
// celvane::hostPath, and asks for a console acknowledgement before it ends the process.

#include <unistd.h>

#include <iostream>
#include <string>

#include "imaging/host_path.h"
#include "platform/paths.h"
#include "specimen/console.h"

namespace platform {

namespace {

std::string mapForImaging(const std::string& name) { return toHostPath(name); }

// Waits for Enter only on a terminal: on a pipe or without a console nobody could answer.
void acknowledgeOnTerminal() {
  if (!isatty(STDIN_FILENO)) return;
  std::cerr << "Press Enter to continue . . ." << std::endl;
  std::string line;
  std::getline(std::cin, line);
}

}  // namespace

void installPathMapping() {
  celvane::setHostPathMapper(&mapForImaging);
  celvane::setAcknowledgementHandler(&acknowledgeOnTerminal);
}

}  // namespace platform
