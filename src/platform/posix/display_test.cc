/*
 * Compares the exact bytes that a Display sends after changes to a small screen. A test changes
 * cells or the cursor in the TextScreen, refreshes, and reads the bytes back from a pipe; each
 * read empties it, so an expectation covers only what was sent since the last one. The Display
 * keeps its pen and cursor position between refreshes, so the order of steps decides which
 * sequences are left out. The last test instead has a thread drain a small pipe during one large
 * refresh.
 */
#include "platform/posix/display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>

namespace host {
namespace {

// A display on a small screen that writes into a pipe, read back after each
// step.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    // The write end stays open, so on an empty pipe a blocking read in Written would never return.
    ASSERT_EQ(fcntl(fds_[0], F_SETFL, O_NONBLOCK), 0);
  }
  void TearDown() override {
    // The display goes first, as it refers to the screen and to the write end.
    display_.reset();
    close(fds_[0]);
    close(fds_[1]);
  }

  void Make(int cols, int rows, bool colour = true) {
    screen_ = std::make_unique<TextScreen>(cols, rows);
    display_ = std::make_unique<Display>(*screen_, fds_[1], colour);
  }
  // The first refresh always places and shows the cursor; tests of what
  // follows start after it.
  void MakePrimed(int cols, int rows, bool colour = true) {
    Make(cols, rows, colour);
    display_->Refresh();
    ASSERT_EQ(Written(), "\x1b[1;1H\x1b[?25h");
  }

  // Writes the cell behind the display's back: only the comparison in the next draw finds it.
  // Column 2 of row 1 on a 10-column screen is byte (10 + 2) * 2 = 24.
  void Put(int col, int row, uint8_t ch, uint8_t attr) {
    uint8_t* cell = screen_->memory() + (row * screen_->cols() + col) * 2;
    cell[0] = ch;
    cell[1] = attr;
  }

  std::string Written() {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds_[0], buf, sizeof buf)) > 0) out.append(buf, n);
    return out;
  }

  std::string RefreshOutput() {
    display_->Refresh();
    return Written();
  }

  int fds_[2] = {-1, -1};
  std::unique_ptr<TextScreen> screen_;
  std::unique_ptr<Display> display_;
};

TEST_F(DisplayTest, CellsHeldAtStartAreTakenAsShown) {
  screen_ = std::make_unique<TextScreen>(10, 3);
  screen_->memory()[0] = 'X';
  screen_->memory()[3] = 0x4F;
  // Made after the cells are set: the constructor copies them as already shown, so neither is
  // drawn.
  display_ = std::make_unique<Display>(*screen_, fds_[1], true);
  EXPECT_EQ(RefreshOutput(), "\x1b[1;1H\x1b[?25h");
  EXPECT_EQ(RefreshOutput(), "");
}

TEST_F(DisplayTest, ChangedCellGetsPositionColourAndGlyph) {
  MakePrimed(10, 3);
  Put(2, 1, 'A', 0x1E);
  // 1Eh is foreground 14 and background 1: 90 + kAnsiColour[6] = 93 and 40 + kAnsiColour[1] = 44.
  EXPECT_EQ(RefreshOutput(), "\x1b[2;3H\x1b[0;93;44mA\x1b[1;1H");
  EXPECT_EQ(RefreshOutput(), "");
}

TEST_F(DisplayTest, MovesOnlyWhereTheTerminalCursorIsNot) {
  MakePrimed(10, 3);
  Put(1, 0, 'a', 0x07);
  Put(2, 0, 'b', 0x07);
  Put(5, 0, 'c', 0x07);
  Put(0, 2, 'd', 0x07);
  // Drawing d leaves the terminal's cursor at column 1 of row 2, counted from 0, so no closing
  // move is sent.
  screen_->SetCursor(1, 2);
  EXPECT_EQ(RefreshOutput(), "\x1b[1;2H\x1b[0;37;40mab\x1b[1;6Hc\x1b[3;1Hd");
}

TEST_F(DisplayTest, PenIsSentOnlyWhenTheAttributeChanges) {
  MakePrimed(10, 3);
  Put(0, 1, 'a', 0x1E);
  EXPECT_EQ(RefreshOutput(), "\x1b[2;1H\x1b[0;93;44ma\x1b[1;1H");
  Put(4, 2, 'b', 0x1E);
  Put(5, 2, 'c', 0x07);
  EXPECT_EQ(RefreshOutput(), "\x1b[3;5Hb\x1b[0;37;40mc\x1b[1;1H");
}

TEST_F(DisplayTest, ColourOfEveryForegroundAndBackground) {
  const int fg_codes[16] = {30, 34, 32, 36, 31, 35, 33, 37, 90, 94, 92, 96, 91, 95, 93, 97};
  const int bg_codes[8] = {40, 44, 42, 46, 41, 45, 43, 47};
  MakePrimed(10, 3);
  for (int bg = 0; bg < 8; bg++) {
    for (int fg = 0; fg < 16; fg++) {
      Put(3, 0, 'x', static_cast<uint8_t>(bg << 4 | fg));
      const std::string expected = "\x1b[1;4H\x1b[0;" + std::to_string(fg_codes[fg]) + ";" +
                                   std::to_string(bg_codes[bg]) + "mx\x1b[1;1H";
      EXPECT_EQ(RefreshOutput(), expected) << "fg " << fg << " bg " << bg;
    }
  }
}

TEST_F(DisplayTest, BlinkBit) {
  MakePrimed(10, 3);
  Put(0, 1, 'x', 0x8C);
  EXPECT_EQ(RefreshOutput(), "\x1b[2;1H\x1b[0;91;40;5mx\x1b[1;1H");
}

TEST_F(DisplayTest, WithoutColourNoRenditionIsSent) {
  MakePrimed(10, 3, false);
  Put(2, 1, 'A', 0x1E);
  Put(3, 1, 'B', 0x8C);
  EXPECT_EQ(RefreshOutput(), "\x1b[2;3HAB\x1b[1;1H");
  display_->ScrollUp(0x4F);
  display_->Clear(0x1F);
  // The clear comes before the refresh, so the 4Fh blanks of the new bottom row are never drawn,
  // and its home sequence leaves the cursor where the refresh wants it.
  EXPECT_EQ(RefreshOutput(), "\x1b[3;1H\n\x1b[H\x1b[2J");
}

TEST_F(DisplayTest, GlyphsAsUtf8) {
  MakePrimed(10, 3);
  const uint8_t bytes[] = {0xC4, 0x00, 0x01, 0x7F, 0xE1, 0xFF};
  for (int i = 0; i < 6; i++) Put(i, 1, bytes[i], 0x07);
  EXPECT_EQ(RefreshOutput(),
            "\x1b[2;1H\x1b[0;37;40m"
            "\xE2\x94\x80 \xE2\x98\xBA\xE2\x8C\x82\xC3\x9F\xC2\xA0"
            "\x1b[1;1H");
}

TEST_F(DisplayTest, LastColumnLeavesTheTerminalCursorUnknown) {
  MakePrimed(10, 3);
  Put(9, 0, 'x', 0x07);
  screen_->SetCursor(0, 1);
  // A terminal that wrapped would stand on row 2 already; one that is wider
  // than the screen would not: the cursor is placed either way.
  EXPECT_EQ(RefreshOutput(), "\x1b[1;10H\x1b[0;37;40mx\x1b[2;1H");
  Put(9, 1, 'y', 0x07);
  Put(0, 2, 'z', 0x07);
  EXPECT_EQ(RefreshOutput(), "\x1b[2;10Hy\x1b[3;1Hz\x1b[2;1H");
}

TEST_F(DisplayTest, CursorIsClampedToTheScreen) {
  MakePrimed(10, 3);
  screen_->SetCursor(50, 9);
  EXPECT_EQ(RefreshOutput(), "\x1b[3;10H");
  screen_->SetCursor(-1, -1);
  EXPECT_EQ(RefreshOutput(), "\x1b[1;1H");
}

TEST_F(DisplayTest, CursorVisibilityIsSentWhenItChanges) {
  MakePrimed(10, 3);
  // 26h is 06h with bit 5 set, which turns the PC's cursor off.
  screen_->SetCursorShape(0x26, 0x07);
  EXPECT_EQ(RefreshOutput(), "\x1b[?25l");
  screen_->SetCursorShape(0x26, 0x07);
  EXPECT_EQ(RefreshOutput(), "");
  screen_->SetCursorShape(0x06, 0x07);
  EXPECT_EQ(RefreshOutput(), "\x1b[?25h");
}

TEST_F(DisplayTest, HiddenAtTheFirstRefresh) {
  Make(10, 3);
  screen_->SetCursorShape(0x26, 0x07);
  EXPECT_EQ(RefreshOutput(), "\x1b[1;1H\x1b[?25l");
}

TEST_F(DisplayTest, ScrollUpDrawsPendingCellsThenFeedsALineOnTheBottomRow) {
  MakePrimed(10, 3);
  Put(0, 2, 'Z', 0x07);
  display_->ScrollUp(0x07);
  EXPECT_EQ(screen_->ch(0, 1), 'Z');
  // The row that moved up is on the terminal's row 2 already: nothing to
  // draw but the cursor.
  EXPECT_EQ(RefreshOutput(), "\x1b[3;1H\x1b[0;37;40mZ\x1b[3;1H\n\x1b[1;1H");
  EXPECT_EQ(RefreshOutput(), "");
}

TEST_F(DisplayTest, ScrollUpInAnotherColourRedrawsTheNewRow) {
  MakePrimed(4, 2);
  display_->ScrollUp(0x1F);
  // The new row is taken as 07h blanks, so the four 1Fh blanks are drawn; pen and position are
  // already right and are not sent again.
  EXPECT_EQ(RefreshOutput(), "\x1b[0;97;44m\x1b[2;1H\n    \x1b[1;1H");
}

TEST_F(DisplayTest, ClearErasesTheTerminalAndDropsPendingCells) {
  MakePrimed(10, 3);
  Put(4, 1, 'q', 0x07);
  // The q is never sent: Clear overwrites the record of shown cells without drawing first.
  display_->Clear(0x1F);
  EXPECT_EQ(screen_->ch(4, 1), 0x20);
  EXPECT_EQ(screen_->attr(4, 1), 0x1F);
  EXPECT_EQ(RefreshOutput(), "\x1b[0;97;44m\x1b[H\x1b[2J");
  Put(1, 0, 'k', 0x1F);
  EXPECT_EQ(RefreshOutput(), "\x1b[1;2Hk\x1b[1;1H");
}

TEST_F(DisplayTest, BeepGoesOutAtOnce) {
  MakePrimed(10, 3);
  display_->Beep();
  EXPECT_EQ(Written(), "\a");
}

TEST_F(DisplayTest, RefreshIfDueWritesNothingWhenNothingChanged) {
  MakePrimed(10, 3);
  for (int i = 0; i < 3; i++) display_->RefreshIfDue();
  EXPECT_EQ(Written(), "");
}

TEST_F(DisplayTest, RefreshIfDueDrawsAChangeOnceItIsDue) {
  MakePrimed(10, 3);
  Put(0, 1, 'w', 0x07);
  // 50 ms is longer than the refresh interval of 33 ms, counted from the refresh in MakePrimed.
  const timespec pause = {0, 50'000'000};
  nanosleep(&pause, nullptr);
  display_->RefreshIfDue();
  EXPECT_EQ(Written(), "\x1b[2;1H\x1b[0;37;40mw\x1b[1;1H");
}

// Gives every cell of an 80x25 screen its own character and colour, so that
// a refresh is far larger than a small pipe holds.
void FillBusy(TextScreen& screen) {
  // Neighbouring cells differ in attribute, so each cell costs a colour sequence, and characters
  // from 80h up take two or three UTF-8 bytes.
  for (int i = 0; i < 80 * 25; i++) {
    screen.memory()[i * 2] = static_cast<uint8_t>(0x80 + i % 128);
    screen.memory()[i * 2 + 1] = static_cast<uint8_t>(i % 256);
  }
}

std::string RefreshIntoFile() {
  FILE* file = tmpfile();
  TextScreen screen(80, 25);
  Display display(screen, fileno(file), true);
  // Filled only after the display has copied the blank screen; the other way round nothing would
  // count as changed.
  FillBusy(screen);
  display.Refresh();
  std::string out(static_cast<size_t>(lseek(fileno(file), 0, SEEK_END)), '\0');
  out.resize(static_cast<size_t>(pread(fileno(file), out.data(), out.size(), 0)));
  fclose(file);
  return out;
}

TEST(DisplayWriteTest, PartialWritesToAFullNonBlockingPipe) {
  const std::string expected = RefreshIntoFile();
  ASSERT_GT(expected.size(), 20000u);  // several times what the pipe holds

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  fcntl(fds[1], F_SETPIPE_SZ, 4096);
  ASSERT_EQ(fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
  std::string got;
  // Reads while Refresh writes: the output is larger than the pipe, so without this thread the
  // writer would find it full with nobody emptying it.
  std::thread reader([&] {
    char buf[1000];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) got.append(buf, n);
  });
  {
    TextScreen screen(80, 25);
    Display display(screen, fds[1], true);
    FillBusy(screen);
    display.Refresh();
  }
  // End of file for the reader comes only with this close, so it precedes the join; got is then
  // complete and no longer shared.
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace host
