// Signals: SIGINT is the Ctrl-Break key and only sets a flag; SIGTERM and
// SIGHUP end the program at once with exit code 255, the terminal restored.
#ifndef LINDRA_PLATFORM_POSIX_SIGNALS_H_
#define LINDRA_PLATFORM_POSIX_SIGNALS_H_

namespace host {

void InstallSignalHandlers();
bool BreakHit();
void SetBreak();
void ClearBreak();

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_SIGNALS_H_
