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

// For the signals that stop, continue or end the program; each is safe in a
// signal handler.  While the program is in the background (its process
// group not the terminal's) the terminal is left to the shell.
//
// Before a stop: the saved modes and the rendition reset, as RestoreTerminal,
// and the cursor below the form; kept for ResumeTerminal.
void SuspendTerminal();
// After a stop: raw mode again (the shell has put its own modes back).
// Says whether the terminal was taken; in the background it cannot be, and
// the keys would reach the program in the shell's modes.
enum class Resumed { kTaken, kNothingToTake, kInBackground };
Resumed ResumeTerminal();
// RestoreTerminal for an end by a signal: the cursor is also left at column
// 0 of the row below the lowest row the program wrote, so that the shell's
// prompt does not land on the form.
void RestoreTerminalForSignal();
// The lowest terminal row (from 0) that the program has written, for the
// two above; -1 for none.
void SetLowestRowWritten(int row);

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_TERMINAL_H_
