// Ctrl-C and Ctrl-Break through the console's control handler: the PC's
// break flag, which the console acts on at its next read or write; a second
// one before that ends the program at once, and so does closing the console
// window (or logging off), all with exit code 255 and the console put back.
#ifndef LINDRA_PLATFORM_WINDOWS_BREAK_HANDLER_H_
#define LINDRA_PLATFORM_WINDOWS_BREAK_HANDLER_H_

#include <windows.h>

namespace host {

void InstallBreakHandler();
bool BreakHit();
void ClearBreak();
// Signalled while the break flag is set, so that a wait for a key ends.
HANDLE BreakEvent();

}  // namespace host

#endif  // LINDRA_PLATFORM_WINDOWS_BREAK_HANDLER_H_
