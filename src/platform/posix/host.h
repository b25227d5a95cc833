// The emulated PC on a POSIX terminal: what main sets up before the program
// runs, and what the tests reach.
#ifndef LINDRA_PLATFORM_POSIX_HOST_H_
#define LINDRA_PLATFORM_POSIX_HOST_H_

#include <memory>
#include <string>

#include "platform/hosted/text_screen.h"
#include "platform/posix/key_source.h"

namespace host {

// Sizes the screen from the terminal, finds where the shell left the cursor,
// puts the keyboard in raw mode and installs the signal handlers.
void HostStart(int argc, const char* const* argv);

// A machine with no terminal, for tests: a cols x rows screen in memory,
// the given keys and command tail.  With a display_fd the screen is shown
// there (without colour) instead of being kept for a transcript.
void HostStartWithKeys(int cols, int rows, std::unique_ptr<KeySource> keys, const std::string& tail,
                       int display_fd = -1);

TextScreen& HostScreen();

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_HOST_H_
