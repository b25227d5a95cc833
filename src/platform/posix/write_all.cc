/*
 * Calls write until the buffer is used up, moving past what each call took; an empty buffer
 * succeeds without a call.
 */
#include "platform/posix/write_all.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

namespace host {

bool WriteAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  size_t size = bytes.size();
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p = {fd, POLLOUT, 0};
      // The result is not needed: the next write shows whether the descriptor is ready or has
      // failed.
      poll(&p, 1, -1);
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace host
