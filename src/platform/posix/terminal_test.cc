/*
 * Exercises the terminal mode functions against a real pseudo-terminal and reads the results back
 * from the kernel. The fixture gives the slave end known modes before each test and keeps them as
 * the reference, while the master end plays the screen, where bytes written to the slave can be
 * read. The functions under test carry state from call to call, since a restore takes no
 * descriptor, so teardown restores and disarms before it closes the pair.
 */
#include "platform/posix/terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

namespace host {
namespace {

termios ModesOf(int fd) {
  termios modes;
  EXPECT_EQ(tcgetattr(fd, &modes), 0);
  return modes;
}

// Compares field by field, because a memcmp of the whole struct would also compare any padding
// bytes.
void ExpectSameModes(const termios& actual, const termios& expected) {
  EXPECT_EQ(actual.c_iflag, expected.c_iflag);
  EXPECT_EQ(actual.c_oflag, expected.c_oflag);
  EXPECT_EQ(actual.c_cflag, expected.c_cflag);
  EXPECT_EQ(actual.c_lflag, expected.c_lflag);
  EXPECT_EQ(memcmp(actual.c_cc, expected.c_cc, sizeof actual.c_cc), 0);
  EXPECT_EQ(cfgetispeed(&actual), cfgetispeed(&expected));
  EXPECT_EQ(cfgetospeed(&actual), cfgetospeed(&expected));
}

// Takes only what is readable now: the poll timeout of 0 returns at once, so no output gives an
// empty string instead of a read that blocks. Output longer than the buffer takes several rounds.
std::string Pending(int fd) {
  std::string text;
  char buffer[64];
  pollfd watched = {fd, POLLIN, 0};
  while (poll(&watched, 1, 0) == 1 && (watched.revents & POLLIN)) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, got);
  }
  return text;
}

// A pseudo-terminal whose modes start as a cooked terminal's, with every
// flag that raw mode clears set, so that each change shows.
class PtyTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    termios cooked = ModesOf(slave_);
    cooked.c_iflag |= BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF;
    cooked.c_lflag |= ECHO | ICANON | IEXTEN | ISIG | ECHOE;
    cooked.c_oflag |= OPOST | ONLCR;
    cooked.c_cc[VMIN] = 4;
    cooked.c_cc[VTIME] = 7;
    cooked.c_cc[VINTR] = 0x7F;
    cooked.c_cc[VQUIT] = 0x1C;
    cooked.c_cc[VSUSP] = 0x1A;
    cooked.c_cc[VLNEXT] = 0x16;
    ASSERT_EQ(tcsetattr(slave_, TCSANOW, &cooked), 0);
    // Read back instead of copied from cooked, because tcsetattr reports success when it could
    // make just some of the changes.
    cooked_ = ModesOf(slave_);
  }
  void TearDown() override {
    // Done while the slave is still open. A restore left pending, or an armed output, would
    // otherwise reach a closed or reused descriptor number in a later test.
    RestoreTerminal();
    SetRestoreOutput(-1);
    close(slave_);
    close(master_);
  }

  int master_ = -1, slave_ = -1;
  termios cooked_;
};

TEST_F(PtyTest, RawModeChangesOnlyWhatItNeeds) {
  ASSERT_TRUE(EnterRawMode(slave_));
  const termios raw = ModesOf(slave_);
  // IXOFF here and ECHOE among the local flags are set by the fixture but not listed as cleared,
  // so the exact comparisons also prove that they survive.
  const tcflag_t cleared_input = BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON;
  EXPECT_EQ(raw.c_iflag, cooked_.c_iflag & ~cleared_input);
  EXPECT_EQ(raw.c_oflag, cooked_.c_oflag);
  EXPECT_EQ(raw.c_cflag, cooked_.c_cflag);
  EXPECT_EQ(raw.c_lflag, cooked_.c_lflag & ~(ECHO | ICANON | IEXTEN));
  EXPECT_TRUE(raw.c_lflag & ISIG);
  // VMIN 1 with VTIME 0 makes a read wait for one byte and no longer.
  EXPECT_EQ(raw.c_cc[VMIN], 1);
  EXPECT_EQ(raw.c_cc[VTIME], 0);
  // ISIG stays on, so the interrupt character must be Ctrl-C (0x03) in place of the fixture's
  // 0x7F. The other three are disabled, so that their keys arrive as plain bytes.
  EXPECT_EQ(raw.c_cc[VINTR], 0x03);
  EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
  EXPECT_EQ(raw.c_cc[VSUSP], _POSIX_VDISABLE);
  EXPECT_EQ(raw.c_cc[VLNEXT], _POSIX_VDISABLE);
}

TEST_F(PtyTest, RestoreBringsBackTheSavedModesOnce) {
  ASSERT_TRUE(EnterRawMode(slave_));
  RestoreTerminal();
  ExpectSameModes(ModesOf(slave_), cooked_);
  // A second restore must not touch modes set since.
  termios changed = cooked_;
  changed.c_lflag &= ~ECHO;
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &changed), 0);
  RestoreTerminal();
  ExpectSameModes(ModesOf(slave_), changed);
}

// The second entry finds a terminal that is already raw. Saving those modes over the first ones
// would make the restore leave it raw.
TEST_F(PtyTest, RawModeEnteredTwiceStillRestoresTheFirstModes) {
  ASSERT_TRUE(EnterRawMode(slave_));
  ASSERT_TRUE(EnterRawMode(slave_));
  RestoreTerminal();
  ExpectSameModes(ModesOf(slave_), cooked_);
}

TEST_F(PtyTest, NoRawModeOnAPipe) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_FALSE(EnterRawMode(ends[0]));
  close(ends[0]);
  close(ends[1]);
}

TEST_F(PtyTest, RestoreWritesTheRenditionResetOnce) {
  SetRestoreOutput(slave_);
  ASSERT_TRUE(EnterRawMode(slave_));
  RestoreTerminal();
  RestoreTerminal();
  // The first sequence resets the character attributes and the second shows the cursor. An exact
  // match proves that the second restore wrote nothing.
  EXPECT_EQ(Pending(master_), "\x1b[0m\x1b[?25h");
}

TEST_F(PtyTest, ResetArmedLaterLeavesRestoredModesAlone) {
  ASSERT_TRUE(EnterRawMode(slave_));
  RestoreTerminal();
  termios changed = cooked_;
  changed.c_lflag &= ~ECHO;
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &changed), 0);
  // Arming after the restore leaves the reset still to be written but no modes to put back, so the
  // next restore must do the one without the other.
  SetRestoreOutput(slave_);
  RestoreTerminal();
  EXPECT_EQ(Pending(master_), "\x1b[0m\x1b[?25h");
  ExpectSameModes(ModesOf(slave_), changed);
}

TEST_F(PtyTest, RenditionResetOnlyToATerminal) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  SetRestoreOutput(ends[1]);
  ASSERT_TRUE(EnterRawMode(slave_));
  RestoreTerminal();
  EXPECT_EQ(Pending(ends[0]), "");
  close(ends[0]);
  close(ends[1]);
}

// The statement runs in a child process on the same pseudo-terminal, so the parent sees the modes
// as the child left them. The child never calls RestoreTerminal itself; exit() has to bring it
// about.
TEST_F(PtyTest, NormalExitRestoresTheModes) {
  EXPECT_EXIT(
      {
        EnterRawMode(slave_);
        exit(0);
      },
      testing::ExitedWithCode(0), "");
  ExpectSameModes(ModesOf(slave_), cooked_);
}

TEST_F(PtyTest, TerminalAndItsSize) {
  EXPECT_TRUE(IsTerminal(slave_));
  winsize size = {};
  size.ws_col = 100;
  size.ws_row = 30;
  // Both ends of a pseudo-terminal share one window size, so setting it on the master is seen
  // through the slave.
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  int cols = 0, rows = 0;
  ASSERT_TRUE(TerminalSize(slave_, &cols, &rows));
  EXPECT_EQ(cols, 100);
  EXPECT_EQ(rows, 30);
  // A terminal that knows no size gives none.
  size.ws_col = 0;
  size.ws_row = 0;
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  EXPECT_FALSE(TerminalSize(slave_, &cols, &rows));
}

TEST(TerminalTest, PipeIsNoTerminal) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  int cols = 0, rows = 0;
  EXPECT_FALSE(IsTerminal(ends[0]));
  EXPECT_FALSE(TerminalSize(ends[1], &cols, &rows));
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
}  // namespace host
