#include "platform/posix/standard_streams.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace host {
namespace {

bool IsClosed(int fd) { return fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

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

}  // namespace host
