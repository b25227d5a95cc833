#include "platform/posix/signals.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include "platform/posix/terminal.h"

namespace host {
namespace {

volatile sig_atomic_t break_hit = 0;
void (*resume_action)() = nullptr;

// The signals whose default action ends the process, but the real-time
// ones.  SIGKILL may not be caught.
constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGSEGV, SIGUSR1,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,  SIGPOLL,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
constexpr int kStoppingSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// A stack of its own for the handlers, so that an overflowing stack still
// gets its terminal back.
alignas(16) char handler_stack[64 * 1024];

void Install(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  // Other signals wait while a handler runs, so that the terminal is put
  // back once, in one piece.
  sigfillset(&action.sa_mask);
  // No SA_RESTART: a wait for a key ends with EINTR when Ctrl-C is pressed,
  // and after a stop, so that the screen is drawn again at once.
  action.sa_flags = SA_ONSTACK;
  sigaction(signal_number, &action, nullptr);
}

// Delivers signal_number with its default action: the process ends (or
// stops) by it, so that its parent sees the true cause.  Returns when the
// default action was a stop and the process runs again.
void RaiseWithDefaultAction(int signal_number) {
  struct sigaction default_action = {}, old_action;
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, &old_action);
  raise(signal_number);  // pending: the handler blocks it
  sigset_t only, old_mask;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  sigprocmask(SIG_UNBLOCK, &only, &old_mask);  // delivered here
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  sigaction(signal_number, &old_action, nullptr);
}

void OnTerminate(int) {
  RestoreTerminal();
  _exit(255);
}

void OnInterrupt(int signal_number) {
  // The first Ctrl-C still waits for a console operation that may never come
  // (an endless input, an open that blocks): this one ends the program.
  if (break_hit) OnTerminate(signal_number);
  break_hit = 1;
}

void OnEnding(int signal_number) {
  RestoreTerminal();
  RaiseWithDefaultAction(signal_number);
  _exit(128 + signal_number);  // only if the signal did not end the process
}

// stop_in_background: false right after a stop, so that a stop that the
// system refuses cannot repeat without end.
void TakeTerminalAgain(bool stop_in_background) {
  switch (ResumeTerminal()) {
    case Resumed::kTaken:
      break;
    case Resumed::kInBackground:
      // Continued in the background (kill -CONT, bg): the program stops again
      // until it is brought to the front, as a read from the terminal would
      // stop it; the shell's fg then continues it once more.
      if (stop_in_background) raise(SIGTTOU);
      break;
    case Resumed::kNothingToTake:
      break;
  }
}

void OnStop(int signal_number) {
  const int saved_errno = errno;
  SuspendTerminal();
  RaiseWithDefaultAction(signal_number);
  // Running again: continued, or never stopped at all (the system does not
  // stop a process group that no shell would continue).
  TakeTerminalAgain(false);
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  TakeTerminalAgain(true);
  errno = saved_errno;
}

void InstallHandlerStack() {
  stack_t stack = {};
  stack.ss_sp = handler_stack;
  stack.ss_size = sizeof handler_stack;
  sigaltstack(&stack, nullptr);
}

// The ending signals that InstallSignalHandlers gives a handler or a
// disposition of their own.
bool HasHandlerOfItsOwn(int signal_number) {
  return signal_number == SIGINT || signal_number == SIGTERM || signal_number == SIGHUP ||
         signal_number == SIGPIPE || signal_number == SIGXFSZ;
}

}  // namespace

void AddEndingSignals(sigset_t* set) {
  for (int s : kEndingSignals) sigaddset(set, s);
  for (int s = SIGRTMIN; s <= SIGRTMAX; s++) sigaddset(set, s);
}

void InstallSignalHandlers() {
  InstallHandlerStack();
  Install(SIGINT, OnInterrupt);
  Install(SIGTERM, OnTerminate);
  Install(SIGHUP, OnTerminate);
  for (int s : kStoppingSignals) Install(s, OnStop);
  Install(SIGCONT, OnContinue);
  // A closed output is a failing write, reported like any other; so is a
  // write past the file size limit (ulimit -f): disk full, not a kill.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

void InstallEndingHandlers() {
  // Until the terminal is taken, these handlers would have nothing to put
  // back before the signal's own action: they are left out of a run that
  // never takes it, where they are most of the start-up's system calls.
  static bool installed = false;
  if (installed) return;
  installed = true;
  sigset_t ending;
  sigemptyset(&ending);
  AddEndingSignals(&ending);
  for (int s = 1; s < NSIG; s++) {
    if (sigismember(&ending, s) == 1 && !HasHandlerOfItsOwn(s)) Install(s, OnEnding);
  }
}

bool BreakHit() { return break_hit != 0; }
void SetBreak() { break_hit = 1; }
void ClearBreak() { break_hit = 0; }

void SetResumeAction(void (*action)()) { resume_action = action; }

void ActOnResume() {
  if (TakeResumed() && resume_action != nullptr) resume_action();
}

InputWait WaitForInput(int fd, int timeout_ms, bool wake_on_break) {
  pollfd watched = {fd, POLLIN, 0};
  int result = -1;
  if (!wake_on_break) {
    result = poll(&watched, 1, timeout_ms);
  } else {
    sigset_t interrupt, old_mask;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, &old_mask);
    if (BreakHit()) {
      errno = EINTR;
    } else {
      timespec limit = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
      result = ppoll(&watched, 1, timeout_ms < 0 ? nullptr : &limit, &old_mask);
    }
    const int wait_errno = errno;
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    errno = wait_errno;
  }
  if (result > 0) return InputWait::kReady;
  if (result == 0) return InputWait::kTimeout;
  return errno == EINTR ? InputWait::kInterrupted : InputWait::kFailed;
}

}  // namespace host
