/*
 * Holds a console run until a line arrives; end of input also ends the wait.
 */
#include "platform/widgets/terminal.h"

#include <unistd.h>

#include <iostream>
#include <string>

namespace platform {

void acknowledgeOnTerminal() {
  if (!isatty(STDIN_FILENO)) return;
  std::cerr << "Press Enter to continue . . ." << std::endl;
  std::string line;
  std::getline(std::cin, line);
}

}  // namespace platform
