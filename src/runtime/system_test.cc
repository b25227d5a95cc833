#include "runtime/system.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/posix/host.h"
#include "platform/posix/testing/typed_keys.h"

namespace {

TEST(IOResultTest, ReturnsTheCodeOnceThenZero) {
  SetIOResult(2);
  SetIOResult(5);  // the first failure stands
  EXPECT_EQ(IOResultCode(), 2);
  EXPECT_EQ(IOResultCode(), 0);
}

// Runs fn in a child with its standard output in a pipe; returns what it
// wrote and its exit code.
std::pair<std::string, int> RunChild(void (*fn)()) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    host::HostStartForTest(80, 25, "", "");
    fn();
    _exit(99);
  }
  close(fds[1]);
  std::string out;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST(RunTimeErrorTest, ReportsThreeDigitsAndTheHexPlaceThenExitsWithTheNumber) {
  struct Case {
    void (*fn)();
    std::string report;
    int code;
  } cases[] = {
      {[] { RunTimeError(5, 2, 0x41); }, "Runtime error 005 at 0002:0041.\r\n", 5},
      {[] { RunTimeError(101, 3, 0xABC); }, "Runtime error 101 at 0003:0ABC.\r\n", 101},
      {[] { RunTimeError(162, 0xFFFF, 0); }, "Runtime error 162 at FFFF:0000.\r\n", 162},
      {[] {
         SetIOResult(3);
         IOCheck(1, 20);
       },
       "Runtime error 003 at 0001:0014.\r\n", 3},
      {[] { IOCheck(1, 20); }, "", 99},  // nothing pending: the program goes on
      {[] { HaltProgram(300); }, "", 300 & 0xFF},
  };
  for (const Case& c : cases) {
    auto [out, code] = RunChild(c.fn);
    EXPECT_EQ(out, c.report);
    EXPECT_EQ(code, c.code);
  }
}

}  // namespace
