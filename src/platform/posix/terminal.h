// The user's terminal: its size, and its modes, saved at start and put back
// on every way out.
#ifndef LINDRA_PLATFORM_POSIX_TERMINAL_H_
#define LINDRA_PLATFORM_POSIX_TERMINAL_H_

namespace host {

bool IsTerminal(int fd);
// The terminal's columns and rows, false when fd is no terminal.
bool TerminalSize(int fd, int* cols, int* rows);

// Raw mode without echo: no canonical input, no CR translation, no flow
// control.  Ctrl-C still raises SIGINT (the Ctrl-Break key); Ctrl-Z and
// Ctrl-\ reach the program as keys.  Saves the modes first.
bool EnterRawMode(int fd);
// Puts back the modes that EnterRawMode saved, now; the rendition reset
// that RestoreTerminal writes is still to come.
void LeaveRawMode();
// Puts back the saved modes and writes the rendition reset to out_fd (when
// that is a terminal).  Safe in a signal handler; does nothing twice.
void RestoreTerminal();
// Sets where RestoreTerminal writes the reset sequence (-1: nowhere).
void SetRestoreOutput(int out_fd);

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_TERMINAL_H_
