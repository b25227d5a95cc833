#include "platform/posix/signals.h"

#include <signal.h>
#include <unistd.h>

#include "platform/posix/terminal.h"

namespace host {
namespace {

volatile sig_atomic_t break_hit = 0;

void OnInterrupt(int) { break_hit = 1; }

void OnTerminate(int) {
  RestoreTerminal();
  _exit(255);
}

void Install(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  // Other signals wait while a handler runs, so that the terminal is put
  // back once, in one piece.
  sigfillset(&action.sa_mask);
  // No SA_RESTART: a wait for a key ends with EINTR when Ctrl-C is pressed.
  action.sa_flags = 0;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  Install(SIGINT, OnInterrupt);
  Install(SIGTERM, OnTerminate);
  Install(SIGHUP, OnTerminate);
  // A closed output is a failing write, reported like any other.
  signal(SIGPIPE, SIG_IGN);
}

bool BreakHit() { return break_hit != 0; }
void SetBreak() { break_hit = 1; }
void ClearBreak() { break_hit = 0; }

}  // namespace host
