// The emulated PC on a POSIX terminal: what main sets up before the program
// runs, and what the tests reach.
#ifndef LINDRA_PLATFORM_POSIX_HOST_H_
#define LINDRA_PLATFORM_POSIX_HOST_H_

#include <string>

#include "platform/hosted/text_screen.h"
#include "platform/posix/keyboard.h"

namespace host {

// Sizes the screen from the terminal, finds where the shell left the cursor,
// puts the keyboard in raw mode and installs the signal handlers.
void HostStart(int argc, const char* const* argv);

// A machine with no terminal for tests: a cols x rows screen in memory, the
// given keys (a key a byte, LF as well as CR is Enter: see
// Keyboard::TypedForTest), then Enter for ever, and the given command tail.
// With a display_fd the screen is shown there (without colour) instead of
// being kept for a transcript.
void HostStartForTest(int cols, int rows, const std::string& keys, const std::string& tail,
                      int display_fd = -1);

TextScreen& HostScreen();
Keyboard& HostKeyboard();

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_HOST_H_
