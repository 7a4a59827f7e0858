#pragma once

namespace platform {

// Asks for Enter on the standard error stream and waits for it, but only when stdin is a
// terminal: on a pipe or without a console nobody could answer, and it returns at once.
void acknowledgeOnTerminal();

}  // namespace platform
