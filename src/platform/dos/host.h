// The DOS program's start: what the host finds out before the program runs.
#ifndef LINDRA_PLATFORM_DOS_HOST_H_
#define LINDRA_PLATFORM_DOS_HOST_H_

namespace dos {

// Finds out whether standard input is a file (its bytes are then the keys)
// or the console (the BIOS keyboard).
void StartHost();

}  // namespace dos

#endif  // LINDRA_PLATFORM_DOS_HOST_H_
