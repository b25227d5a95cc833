/*
 * Feeds a child process its whole input, then gathers both output streams in one poll loop until
 * they end or fall silent, and reaps the child last for its exit code.
 */
#include "child_output.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

Piped FeedAndCollect(pid_t pid, int in_fd, const std::string& keys, int out_fd, int err_fd,
                     int timeout_ms) {
  // A program that ends before taking every key must not end the test.
  signal(SIGPIPE, SIG_IGN);
  if (!keys.empty()) {
    ssize_t ignored = write(in_fd, keys.data(), keys.size());
    (void)ignored;
  }
  close(in_fd);
  Piped result;
  // poll skips an entry whose descriptor is negative, so -1 marks both a stream not read and one
  // closed below.
  pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
  int open_fds = (out_fd >= 0) + (err_fd >= 0);
  while (open_fds > 0 && poll(fds, 2, timeout_ms) > 0) {
    for (pollfd& p : fds) {
      if (p.fd < 0 || p.revents == 0) continue;
      char buf[4096];
      ssize_t n = read(p.fd, buf, sizeof buf);
      if (n <= 0) {
        close(p.fd);
        p.fd = -1;
        open_fds--;
        continue;
      }
      (p.fd == out_fd ? result.out : result.err).append(buf, static_cast<size_t>(n));
    }
  }
  // Open streams remain here only when poll timed out or failed.
  for (const pollfd& p : fds) {
    if (p.fd >= 0) close(p.fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

}  // namespace e2e
