// The emulated PC on a POSIX terminal: what main sets up before the program
// runs.
#ifndef LINDRA_PLATFORM_POSIX_HOST_H_
#define LINDRA_PLATFORM_POSIX_HOST_H_

namespace host {

// Sizes the screen from the terminal, finds where the shell left the cursor,
// puts the keyboard in raw mode and installs the signal handlers.
void HostStart(int argc, const char* const* argv);

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_HOST_H_
