/*
 * Raises real signals and checks what the handlers leave behind. The interrupt and pipe tests run
 * in the test process itself, so their fixture saves signal actions and puts them back; the ending
 * signals are raised in a child process while the parent compares a pseudo-terminal's settings.
 */
#include "platform/posix/signals.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/terminal.h"

namespace host {
namespace {

// The fixture's loops and old_actions_ count on four entries here.
constexpr int kHandled[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Puts back the test program's own handlers after each test.
class SignalsTest : public testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 4; i++) sigaction(kHandled[i], nullptr, &old_actions_[i]);
    // With the flag still set, the next SIGINT would end the test program with 255.
    ClearBreak();
  }
  void TearDown() override {
    for (int i = 0; i < 4; i++) sigaction(kHandled[i], &old_actions_[i], nullptr);
    ClearBreak();
  }

  struct sigaction old_actions_[4];
};

TEST_F(SignalsTest, InterruptSetsTheBreakFlag) {
  InstallSignalHandlers();
  EXPECT_FALSE(BreakHit());
  raise(SIGINT);
  EXPECT_TRUE(BreakHit());
  ClearBreak();
  EXPECT_FALSE(BreakHit());
  SetBreak();
  EXPECT_TRUE(BreakHit());
}

// A restarted wait would never see Ctrl-C.
TEST_F(SignalsTest, InterruptDoesNotRestartWaits) {
  InstallSignalHandlers();
  struct sigaction action;
  sigaction(SIGINT, nullptr, &action);
  EXPECT_EQ(action.sa_flags & SA_RESTART, 0);
}

TEST_F(SignalsTest, ClosedPipeIsAFailingWrite) {
  InstallSignalHandlers();
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  // With no reader left, SIGPIPE's default action would kill the test here.
  EXPECT_EQ(write(ends[1], "x", 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(ends[1]);
}

class EndingSignalTest : public testing::TestWithParam<int> {};

TEST_P(EndingSignalTest, EndsWith255AndTheTerminalRestored) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before;
  ASSERT_EQ(tcgetattr(slave, &before), 0);
  const int signal_number = GetParam();
  // The child shares the pty, so modes it left raw would show in the parent's second tcgetattr.
  // Code 255 tells the handler's _exit from death by the signal.
  EXPECT_EXIT(
      {
        InstallSignalHandlers();
        EnterRawMode(slave);
        raise(signal_number);
      },
      testing::ExitedWithCode(255), "");
  termios after;
  ASSERT_EQ(tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(memcmp(after.c_cc, before.c_cc, sizeof after.c_cc), 0);
  close(slave);
  close(master);
}

INSTANTIATE_TEST_SUITE_P(TermAndHup, EndingSignalTest, testing::Values(SIGTERM, SIGHUP));

}  // namespace
}  // namespace host
