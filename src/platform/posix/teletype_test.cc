#include "platform/posix/teletype.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace host {
namespace {

// A teletype on a 10 x 4 screen that writes into a pipe, read back after
// each step.
class TeletypeTest : public ::testing::Test {
 protected:
  TeletypeTest() : screen_(10, 4) {}
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    ASSERT_EQ(fcntl(fds_[0], F_SETFL, O_NONBLOCK), 0);
    tty_ = std::make_unique<Teletype>(screen_, fds_[1]);
  }
  void TearDown() override {
    close(fds_[0]);
    close(fds_[1]);
  }

  // Writes text from (col, row) and leaves the cursor behind it.
  void Type(int col, int row, const std::string& text) {
    for (char ch : text) {
      uint8_t* cell = screen_.memory() + (row * screen_.cols() + col++) * 2;
      cell[0] = static_cast<uint8_t>(ch);
    }
    screen_.SetCursor(col, row);
  }
  std::string Written() {
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds_[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    return out;
  }

  TextScreen screen_;
  int fds_[2] = {-1, -1};
  std::unique_ptr<Teletype> tty_;
};

TEST_F(TeletypeTest, APromptGoesOutBeforeTheKeyAndTheRestOnceTheRowIsLeft) {
  Type(0, 1, "Name:");
  tty_->Refresh();
  EXPECT_EQ(Written(), "");  // the cursor may still go back up
  tty_->BeforeKey();
  EXPECT_EQ(Written(), "Name:");  // the blank row before the first text left out
  Type(5, 1, "ab");
  tty_->BeforeKey();
  EXPECT_EQ(Written(), "ab");
  Type(0, 2, "");
  Type(0, 3, "end");
  tty_->Close();
  EXPECT_EQ(Written(), "\n\nend\n");
}

TEST_F(TeletypeTest, AnEraseIsBackspaceBlankBackspace) {
  Type(0, 0, "abc");
  tty_->BeforeKey();
  Type(1, 0, " ");  // two erased: the cells blank, the cursor back at 1
  Type(2, 0, " ");
  screen_.SetCursor(1, 0);
  tty_->BeforeKey();
  EXPECT_EQ(Written(), "abc\b\b  \b\b");
  tty_->Close();
  EXPECT_EQ(Written(), "\n");
}

TEST_F(TeletypeTest, ARowLeavingTheTopIsWrittenOutFirst) {
  Type(0, 0, "top");
  tty_->BeforeKey();
  EXPECT_EQ(Written(), "top");
  Type(3, 0, "!");
  tty_->ScrollUp(0x07);
  Type(0, 2, "new");  // the row that was 3
  tty_->Close();
  EXPECT_EQ(Written(), "!\n\n\nnew\n");
}

TEST_F(TeletypeTest, GlyphsAreUtf8AndNothingIsAnEscapeSequence) {
  Type(0, 0, "\xDA\xC4\xFE");
  tty_->Beep();
  tty_->Close();
  EXPECT_EQ(Written(), "\a┌─■\n");
}

TEST_F(TeletypeTest, AWriteThatFailsIsKept) {
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  Teletype tty(screen_, full);
  Type(0, 0, "x");
  tty.Close();
  EXPECT_EQ(tty.failure(), ENOSPC);
  close(full);
}

}  // namespace
}  // namespace host
