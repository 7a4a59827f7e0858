#include "specimen/console.h"

#include <iostream>
#include <string>

// The one system header of this layer: the C++ library cannot tell whether stdin is a terminal,
// and waiting for Enter on a pipe would hang an unattended run.
#include <unistd.h>

namespace celvane {

void waitForAcknowledgement() {
  if (!isatty(STDIN_FILENO)) return;
  std::cerr << "Press Enter to continue . . ." << std::endl;
  std::string line;
  std::getline(std::cin, line);
}

}  // namespace celvane
