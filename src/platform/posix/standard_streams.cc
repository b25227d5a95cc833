#include "platform/posix/standard_streams.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace host {
namespace {

bool IsClosed(int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// The streams that OpenClosedStandardStreams found closed.
bool g_was_closed[STDERR_FILENO + 1];

}  // namespace

int OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; fd++) {
    if (!IsClosed(fd)) continue;
    g_was_closed[fd] = true;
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

bool StandardStreamWasClosed(int fd) {
  return fd >= STDIN_FILENO && fd <= STDERR_FILENO && g_was_closed[fd];
}

}  // namespace host
