// The user's terminal, with one owner for taking it and giving it back:
// its size; its modes, saved when it is taken; the lowest row the program
// wrote; whether bracketed paste was asked for; and whether it was taken
// again after a stop.  The signal handlers only call what is here.  Every
// way out (the end, a signal that ends the program, a failure) and every
// stop puts the modes back, switches bracketed paste off, resets the
// rendition and leaves the cursor at column 0 of the row below the lowest
// row the program wrote.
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
// Puts back the saved modes and writes the reset to the output (when that
// is a terminal): the rendition, bracketed paste off, the cursor below the
// lowest row written.  Safe in a signal handler; does nothing twice.
void RestoreTerminal();
// Sets where RestoreTerminal writes the reset sequence (-1: nowhere).  With
// paste, the keys are typed at that terminal: bracketed paste is asked for
// (CSI ?2004h) until the terminal is given back.
void SetRestoreOutput(int out_fd, bool paste = false);

// For the signals that stop, continue or end the program; each is safe in a
// signal handler.  While the program is in the background (its process
// group not the terminal's) the terminal is left to the shell.
//
// Before a stop: the saved modes and the reset, as RestoreTerminal; kept for
// ResumeTerminal.
void SuspendTerminal();
// After a stop: raw mode again (the shell has put its own modes back) and
// bracketed paste asked for again.  Says whether the terminal was taken; in
// the background it cannot be, and the keys would reach the program in the
// shell's modes.
enum class Resumed { kTaken, kNothingToTake, kInBackground };
Resumed ResumeTerminal();
// Whether the terminal was taken again after a stop since the last call:
// what the program showed is then to be drawn anew.
bool TakeResumed();
// The lowest terminal row (from 0) that the program has written, for the
// reset; -1 for none.
void SetLowestRowWritten(int row);

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_TERMINAL_H_
