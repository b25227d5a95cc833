#include "platform/posix/standard_streams.h"

#include <errno.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace host {
namespace {

bool IsClosed(int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// Whether the terminals open on a and b (whose fstat are sa and sb) are one
// terminal.  /dev/tty has a device number of its own; what it stands for
// is the controlling terminal, the one terminal that tells the session it
// belongs to.
bool SameTerminal(int a, const struct stat& sa, int b, const struct stat& sb) {
  if (!isatty(a) || !isatty(b)) return false;
  if (sa.st_rdev == sb.st_rdev) return true;
  return tcgetsid(a) != -1 && tcgetsid(b) != -1;
}

}  // namespace

int OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
    if (!IsClosed(fd)) continue;
    // The lowest free number is fd itself, those below it being open.
    int null;
    do {
      null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    } while (null < 0 && errno == EINTR);
    if (null < 0) return errno;
    if (null != fd) {
      const int moved = dup2(null, fd);
      const int error = errno;
      close(null);
      if (moved != fd) return error;
    }
  }
  return 0;
}

bool IsStandardStream(int fd, const struct stat& st, platform::Holder* stream) {
  const bool device = S_ISCHR(st.st_mode);
  if (platform::HoldsNothingToSpoil(device, isatty(fd))) return false;
  for (const platform::Holder s : platform::kStandardStreams) {
    const int s_fd = s == platform::Holder::kStandardOutput  ? STDOUT_FILENO
                     : s == platform::Holder::kStandardInput ? STDIN_FILENO
                                                             : STDERR_FILENO;
    struct stat ss;
    if (s_fd == fd || fstat(s_fd, &ss) != 0) continue;
    bool same;
    if (device) {
      // A terminal that is only standard error shows no screen and gives no
      // keys: the output may go there.
      same = s_fd != STDERR_FILENO && S_ISCHR(ss.st_mode) && SameTerminal(fd, st, s_fd, ss);
    } else {
      same = ss.st_dev == st.st_dev && ss.st_ino == st.st_ino;
    }
    if (same) {
      *stream = s;
      return true;
    }
  }
  return false;
}

}  // namespace host
