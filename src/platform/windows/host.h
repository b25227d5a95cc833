// The emulated PC in a Windows console: what main sets up before the
// program runs.
#ifndef LINDRA_PLATFORM_WINDOWS_HOST_H_
#define LINDRA_PLATFORM_WINDOWS_HOST_H_

namespace host {

// Finds the console (or the files and pipes in its place), sizes the screen
// from the console's window, saves the console's state, installs the
// control handler and takes the command tail from the arguments.
void HostStart(int argc, const wchar_t* const* argv);

}  // namespace host

#endif  // LINDRA_PLATFORM_WINDOWS_HOST_H_
