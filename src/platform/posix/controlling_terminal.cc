#include "platform/posix/controlling_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/terminal.h"
#include "platform/posix/terminal_keys.h"

namespace host {

int OpenControllingTerminal() {
  int fd;
  do {
    fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd >= 0 && !IsTerminal(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

// Only the controlling terminal tells the session that it belongs to.
bool IsControllingTerminal(int fd) { return tcgetsid(fd) != -1; }

bool QueryCursorThrough(int tty, int timeout_ms, int* col, int* row) {
  // A background job that changed the terminal's modes would be stopped.
  if (tcgetpgrp(tty) != getpgrp()) return false;
  if (!EnterRawMode(tty)) return false;
  TerminalKeys answers(tty);
  const bool found = answers.QueryCursorPosition(tty, timeout_ms, col, row);
  if (!found) answers.DrainAnswers(timeout_ms);
  LeaveRawMode();
  return found;
}

}  // namespace host
