// What a program started with piped standard streams wrote and how it ended,
// read back the same way by every test that runs it without a terminal.
#ifndef LINDRA_TESTS_E2E_CHILD_OUTPUT_H_
#define LINDRA_TESTS_E2E_CHILD_OUTPUT_H_

#include <sys/types.h>

#include <string>

namespace e2e {

struct Piped {
  std::string out, err;
  int code = -1;
};

// Writes keys to in_fd and closes it, then reads out_fd and err_fd (-1 for
// one that is not read) until both are closed or timeout_ms pass without a
// byte, closes them and waits for pid.  code is its exit code, or 128 + the
// signal that ended it.
Piped FeedAndCollect(pid_t pid, int in_fd, const std::string& keys, int out_fd, int err_fd,
                     int timeout_ms);

}  // namespace e2e

#endif  // LINDRA_TESTS_E2E_CHILD_OUTPUT_H_
