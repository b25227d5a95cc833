// The controlling terminal (/dev/tty): where a person still sits when the
// program's standard input or output is redirected.
#ifndef LINDRA_PLATFORM_POSIX_CONTROLLING_TERMINAL_H_
#define LINDRA_PLATFORM_POSIX_CONTROLLING_TERMINAL_H_

namespace host {

// Opens the controlling terminal for reading and writing (closed on exec,
// never made the controlling terminal); -1 when the process has none.
int OpenControllingTerminal();
// Whether fd is open on the controlling terminal itself (the terminal that
// /dev/tty stands for, which has a device number of its own).
bool IsControllingTerminal(int fd);
// Asks the terminal on tty where its cursor stands (0-based), for a run
// whose keys come from elsewhere: the terminal is in raw mode only for as
// long as the answer takes, and a late answer is waited out so that it never
// shows up as typed text.  Not asked from a background job.  col and row
// are left as they were when there is no answer.
bool QueryCursorThrough(int tty, int timeout_ms, int* col, int* row);

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_CONTROLLING_TERMINAL_H_
