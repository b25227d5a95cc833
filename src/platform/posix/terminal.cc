#include "platform/posix/terminal.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>

#include "platform/posix/signals.h"

namespace host {
namespace {

// What RestoreTerminal needs, kept where a signal handler can reach it.
termios saved_modes;
termios raw_modes;                    // what EnterRawMode set, for ResumeTerminal
volatile sig_atomic_t saved_fd = -1;  // -1: no modes to put back
volatile sig_atomic_t lowest_row = -1;
volatile sig_atomic_t restore_output = -1;
// Whether the program asked the terminal for bracketed paste: switched off
// on every way out and before a stop, on again after it.
volatile sig_atomic_t bracketed_paste = 0;
// Set when the terminal is taken again after a stop, for TakeResumed.
volatile sig_atomic_t resumed = 0;
// Set once there is something to put back; cleared by the one restore that
// does it, also when a signal handler and the program race for it.
std::atomic<bool> restore_armed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler takes restore_armed");
bool exit_hook_registered = false;

// Colours reset and the cursor shown, as the display leaves them at the end.
constexpr char kRenditionReset[] = "\x1b[0m\x1b[?25h";
constexpr char kPasteOn[] = "\x1b[?2004h";
constexpr char kPasteOff[] = "\x1b[?2004l";

void RestoreAtExit() { RestoreTerminal(); }

void RegisterExitHookOnce() {
  if (exit_hook_registered) return;
  exit_hook_registered = true;
  atexit(RestoreAtExit);
}

cc_t DisabledChar(int fd) {
#ifdef _POSIX_VDISABLE
  (void)fd;
  return _POSIX_VDISABLE;
#else
  return static_cast<cc_t>(fpathconf(fd, _PC_VDISABLE));
#endif
}

termios RawModes(int fd, termios modes) {
  modes.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  // Output processing (OPOST) stays as the user had it.
  modes.c_lflag &= ~(ECHO | ICANON | IEXTEN);
  modes.c_lflag |= ISIG;  // Ctrl-C raises SIGINT, the Ctrl-Break key
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  modes.c_cc[VINTR] = 0x03;
  // Ctrl-\ and Ctrl-Z are keys, not signals that would stop the program.
  const cc_t off = DisabledChar(fd);
  modes.c_cc[VQUIT] = off;
  modes.c_cc[VSUSP] = off;
#ifdef VDSUSP
  modes.c_cc[VDSUSP] = off;
#endif
#ifdef VLNEXT
  modes.c_cc[VLNEXT] = off;
#endif
  return modes;
}

}  // namespace

bool IsTerminal(int fd) { return isatty(fd) == 1; }

bool TerminalSize(int fd, int* cols, int* rows) {
  winsize size;
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return false;
  // A terminal that reports no size is no help either.
  if (size.ws_col == 0 || size.ws_row == 0) return false;
  *cols = size.ws_col;
  *rows = size.ws_row;
  return true;
}

bool EnterRawMode(int fd) {
  termios modes;
  if (tcgetattr(fd, &modes) != 0) return false;
  InstallEndingHandlers();
  // Entered twice, the modes to put back are still the first ones.
  if (restore_armed && saved_fd == fd) modes = saved_modes;
  const termios raw = RawModes(fd, modes);
  // TCSADRAIN, not TCSAFLUSH: keys typed before the start are kept.  Started
  // in the background, the program is stopped here until it is brought to
  // the front; the call then ends with EINTR and is made again.
  int set;
  do {
    set = tcsetattr(fd, TCSADRAIN, &raw);
  } while (set != 0 && errno == EINTR);
  if (set != 0) return false;
  restore_armed = false;
  saved_modes = modes;
  raw_modes = raw;
  saved_fd = fd;
  restore_armed = true;
  RegisterExitHookOnce();
  return true;
}

namespace {

// Whether the program may set the terminal's modes: not while it runs in
// the background, where they are the shell's (and tcsetattr would stop it).
// A terminal that is not the controlling one has no foreground to mind.
bool InForeground(int fd) {
  if (fd < 0) return true;
  const pid_t group = tcgetpgrp(fd);
  return group < 0 || group == getpgrp();
}

void WriteIgnoringErrors(int fd, const char* bytes, size_t length) {
  ssize_t ignored = write(fd, bytes, length);
  (void)ignored;
}

void WriteText(int fd, const char* text) {
  size_t n = 0;
  while (text[n] != '\0') n++;
  WriteIgnoringErrors(fd, text, n);
}

// The rendition reset, bracketed paste off, and the cursor to column 0
// below the lowest row written: CSI row H on that row, then CR LF (which
// scrolls when it is the bottom row), so that the shell's prompt never lands
// on the form.  Built by hand, as nothing else is safe here.
void WriteReset(int out) {
  char text[64];
  size_t n = 0;
  for (const char* c = kRenditionReset; *c != '\0'; c++) text[n++] = *c;
  if (bracketed_paste) {
    for (const char* c = kPasteOff; *c != '\0'; c++) text[n++] = *c;
  }
  const int row = lowest_row;
  if (row >= 0) {
    char digits[8];
    int count = 0;
    int value = row + 1;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0);
    text[n++] = '\x1b';
    text[n++] = '[';
    while (count > 0) text[n++] = digits[--count];
    text[n++] = 'H';
    text[n++] = '\r';
    text[n++] = '\n';
  }
  WriteIgnoringErrors(out, text, n);
}

// TCSANOW keeps what the user typed ahead for the shell and never waits.
void PutBack() {
  const int fd = saved_fd;
  const int out = restore_output;
  if (!InForeground(fd >= 0 ? fd : out)) return;
  if (fd >= 0) tcsetattr(fd, TCSANOW, &saved_modes);
  if (out >= 0) WriteReset(out);
}

}  // namespace

void RestoreTerminal() {
  if (!restore_armed.exchange(false)) return;
  PutBack();
  saved_fd = -1;
}

void LeaveRawMode() {
  // A signal handler may restore too: it waits until this is done.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &old);
  const int fd = saved_fd;
  if (fd >= 0) {
    tcsetattr(fd, TCSANOW, &saved_modes);
    saved_fd = -1;
  }
  if (restore_output < 0) restore_armed = false;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void SuspendTerminal() {
  if (restore_armed) PutBack();
}

Resumed ResumeTerminal() {
  const int fd = saved_fd;
  if (!restore_armed) return Resumed::kNothingToTake;
  if (!InForeground(fd >= 0 ? fd : restore_output)) {
    return fd >= 0 ? Resumed::kInBackground : Resumed::kNothingToTake;
  }
  if (fd >= 0) tcsetattr(fd, TCSANOW, &raw_modes);
  const int out = restore_output;
  if (out >= 0 && bracketed_paste) WriteText(out, kPasteOn);
  resumed = 1;
  return Resumed::kTaken;
}

bool TakeResumed() {
  if (resumed == 0) return false;
  resumed = 0;
  return true;
}

void SetLowestRowWritten(int row) { lowest_row = row; }

void SetRestoreOutput(int out_fd, bool paste) {
  // Tested here, because isatty is not safe in a signal handler.
  restore_output = (out_fd >= 0 && IsTerminal(out_fd)) ? out_fd : -1;
  if (restore_output >= 0) {
    InstallEndingHandlers();
    restore_armed = true;
    RegisterExitHookOnce();
    if (paste) {
      bracketed_paste = 1;
      WriteText(restore_output, kPasteOn);
    }
  }
}

}  // namespace host
