// Signals.  SIGINT is the Ctrl-Break key and only sets a flag; a second one
// while the first still waits to be acted on ends the program at once with
// exit code 255, as SIGTERM and SIGHUP do.  Every other signal that would
// end the process first restores the terminal, once it was taken, then
// ends it by that same signal.  SIGTSTP, SIGTTIN and SIGTTOU put the terminal back before the
// stop; SIGCONT takes it again and asks for the screen to be drawn anew.
// SIGPIPE and SIGXFSZ are ignored: the write then fails as it is and is
// reported like any other failing write.
#ifndef LINDRA_PLATFORM_POSIX_SIGNALS_H_
#define LINDRA_PLATFORM_POSIX_SIGNALS_H_

#include <signal.h>

namespace host {

// Adds to set every signal whose default action ends the process and that
// a handler may catch, the real-time ones among them: the one list of them
// for every program on this host.
void AddEndingSignals(sigset_t* set);

void InstallSignalHandlers();
// Installs, once, the handlers of the other signals that end the process:
// called before the terminal is first taken (its modes set, or a reset to
// be written at the end), as until then they would have nothing to do.
void InstallEndingHandlers();
bool BreakHit();
void SetBreak();
void ClearBreak();

// What the program does after a stop, once it runs again: draw anew what
// it had shown (may be null).  Called from ActOnResume, outside the signal
// handler.
void SetResumeAction(void (*action)());
// Runs the resume action when the program was continued since the last
// call; cheap, for every wait and every stretch of work.
void ActOnResume();

// The host's one wait for input: until fd can be read, at most timeout_ms
// (-1: no limit).  With wake_on_break a Ctrl-C that comes just before the
// wait still ends it at once (the break flag is tested while SIGINT is
// blocked, and the wait unblocks it).  A stop and a continue, a resized
// window and the other caught signals end it as kInterrupted; the caller
// then runs ActOnResume where it may draw anew (never while it drops keys).
enum class InputWait { kReady, kTimeout, kInterrupted, kFailed };
InputWait WaitForInput(int fd, int timeout_ms, bool wake_on_break);

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_SIGNALS_H_
