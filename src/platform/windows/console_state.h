// The console as the user had it: the input and output modes, the cursor's
// size and visibility and the text attribute, saved at start and put back
// on every way out (the end, a run-time error, Ctrl-C, closing the window).
#ifndef LINDRA_PLATFORM_WINDOWS_CONSOLE_STATE_H_
#define LINDRA_PLATFORM_WINDOWS_CONSOLE_STATE_H_

#include <windows.h>

namespace host {

// Saves what there is to put back of in (when it is a console input) and out
// (when it is a console screen buffer), then sets the modes the program
// needs: keys one at a time without echo, Ctrl-C as a signal; output with
// line ends acted on.  Returns whether in and out are consoles.
void SaveConsoleState(HANDLE in, HANDLE out, bool* in_console, bool* out_console);
// The attribute that the console wrote in at start: the user's colours.
WORD SavedTextAttribute();
// The cursor's size at start, kept whenever the cursor is shown or hidden.
DWORD SavedCursorSize();
// Puts everything back, once, whichever thread comes first (the program or
// the console's control handler).
void RestoreConsoleState();

}  // namespace host

#endif  // LINDRA_PLATFORM_WINDOWS_CONSOLE_STATE_H_
