/*
 * Drives the console against a fake machine whose keyboard is filled beforehand and whose screen
 * cells, cursor and bell count can be read back. The fixture starts a fresh machine and runs
 * ConsoleInit before each test. The tests then call the console directly, and the line input tests
 * take their keys from those typed ahead. Tests that end the program run inside fake::RunToExit,
 * which hands back the exit code.
 */
#include "runtime/console.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"
#include "platform/pc.h"
#include "platform/testing/fake_pc.h"

namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  // Tests call this again for other keys or another screen size. ConsoleInit must follow the new
  // machine, since it takes TextAttr from the cell under the cursor and forgets the text kept from
  // earlier lines.
  void Start(const std::string& keys = "", int cols = 80, int rows = 25) {
    fake::Start(cols, rows).Type(keys);
    ConsoleInit();
  }
  void SetUp() override { Start(); }

  fake::Machine& screen() { return fake::Pc(); }
  // The characters of a row, trailing blanks cut.
  std::string Row(int row) { return screen().Row(row); }
  std::pair<int, int> Cursor() { return {screen().cursor_col(), screen().cursor_row()}; }
};

TEST_F(ConsoleTest, SetTextColorKeepsBackgroundAndSetsBlinkAboveFifteen) {
  // For 0x47 and colour 31 the background 0x40 stays, the foreground becomes 0x0F and blink adds
  // 0x80, which makes 0xCF. 0x8F with colour 4 shows that an old blink bit is dropped.
  struct Case {
    uint8_t before, colour, after;
  } cases[] = {
      {0x07, 3, 0x03},  {0x1F, 8, 0x18}, {0x07, 15, 0x0F},   {0x07, 16, 0x80},
      {0x47, 31, 0xCF}, {0x8F, 4, 0x04}, {0x70, 0xFF, 0xFF}, {0x07, 0x13, 0x83},
  };
  for (const Case& c : cases) {
    TextAttr = c.before;
    SetTextColor(c.colour);
    EXPECT_EQ(TextAttr, c.after) << "before " << int(c.before) << " colour " << int(c.colour);
  }
}

TEST_F(ConsoleTest, MoveCursorIsOneBasedAndIgnoresPositionsOffTheWindow) {
  // Cases that expect 3, 3 are the refused positions: the cursor is parked there before each move
  // and must not stir.
  struct Case {
    uint8_t x, y;
    int col, row;
  } cases[] = {
      {1, 1, 0, 0}, {24, 10, 23, 9}, {80, 25, 79, 24}, {0, 5, 3, 3},
      {5, 0, 3, 3}, {81, 1, 3, 3},   {1, 26, 3, 3},
  };
  for (const Case& c : cases) {
    VidSetCursor(3, 3);
    MoveCursor(c.x, c.y);
    EXPECT_EQ(Cursor(), std::make_pair(c.col, c.row)) << int(c.x) << "," << int(c.y);
  }
}

TEST_F(ConsoleTest, WritesCountsInDecimalWithoutBlanksBeyondThirtyTwoBits) {
  // The values lie on both sides of 16 and 32 bits, where a carry between the limbs of
  // DecimalDigits would go wrong, and end with the largest count.
  struct Case {
    uint64_t n;
    const char* text;
  } cases[] = {{0, "0"},
               {7, "7"},
               {10, "10"},
               {65535, "65535"},
               {65536, "65536"},
               {100000, "100000"},
               {4294967295ull, "4294967295"},
               {4294967296ull, "4294967296"},
               {18446744073709551615ull, "18446744073709551615"}};
  for (const Case& c : cases) {
    Start();
    WriteCount(c.n);
    EXPECT_EQ(Row(0), c.text);
    EXPECT_EQ(Cursor().first, static_cast<int>(std::string(c.text).size()));
  }
}

TEST_F(ConsoleTest, WritesInTextAttrAtTheCursor) {
  VidSetCursor(10, 4);
  TextAttr = 0x1E;
  WriteText("ab");
  EXPECT_EQ(screen().ch(10, 4), 'a');
  EXPECT_EQ(screen().attr(11, 4), 0x1E);
  EXPECT_EQ(screen().attr(12, 4), 0x07);  // untouched
  EXPECT_EQ(Cursor(), std::make_pair(12, 4));
}

TEST_F(ConsoleTest, ControlBytesMoveTheCursorWithoutErasing) {
  VidSetCursor(0, 2);
  // Two backspaces step from column 3 back to column 1 and leave the cells alone, so X replaces
  // only the b.
  WriteText("abc\b\bX");
  EXPECT_EQ(Row(2), "aXc");
  WriteText("\r");
  EXPECT_EQ(Cursor(), std::make_pair(0, 2));
  WriteText("\b");  // not past column 0
  EXPECT_EQ(Cursor(), std::make_pair(0, 2));
  WriteText("\n");
  EXPECT_EQ(Cursor(), std::make_pair(0, 3));
  EXPECT_EQ(Row(2), "aXc");
}

TEST_F(ConsoleTest, WritingTheLastColumnMovesToTheNextRowAtOnce) {
  for (int cols : {40, 80}) {
    Start("", cols, 25);
    VidSetCursor(0, 5);
    WriteText(std::string(cols, 'x').c_str());
    EXPECT_EQ(Cursor(), std::make_pair(0, 6)) << cols;
    WriteNewLine();  // leaves an empty row
    EXPECT_EQ(Cursor(), std::make_pair(0, 7));
    EXPECT_EQ(Row(6), "");
  }
}

TEST_F(ConsoleTest, GoingDownFromTheBottomRowScrollsInABlankRowOfTextAttr) {
  VidSetCursor(0, 23);
  WriteText("top");
  WriteNewLine();
  WriteText("bottom");
  // Changed only now, so that the row scrolled in at the bottom takes 0x47 while the text already
  // written keeps 0x07.
  TextAttr = 0x47;
  WriteNewLine();
  EXPECT_EQ(Cursor(), std::make_pair(0, 24));
  EXPECT_EQ(Row(22), "top");
  EXPECT_EQ(Row(23), "bottom");
  EXPECT_EQ(Row(24), "");
  EXPECT_EQ(screen().attr(0, 24), 0x47);
  EXPECT_EQ(screen().attr(0, 23), 0x07);
}

TEST_F(ConsoleTest, ClearScreenBlanksInTextAttrAndHomesTheCursor) {
  WriteText("something");
  VidSetCursor(5, 5);
  TextAttr = 0x1F;
  ClearScreen();
  EXPECT_EQ(Cursor(), std::make_pair(0, 0));
  for (int r : {0, 24}) {
    EXPECT_EQ(Row(r), "");
    EXPECT_EQ(screen().attr(79, r), 0x1F);
  }
}

TEST_F(ConsoleTest, StartUpTakesTheAttributeUnderTheCursorWithoutBlink) {
  VidSetCursor(2, 3);
  // Each cell is a character byte followed by its attribute byte, so column 2 of row 3 has its
  // attribute at offset 485. Without the blink bit 0x9E is 0x1E.
  screen().memory()[(3 * 80 + 2) * 2 + 1] = 0x9E;
  ConsoleInit();
  EXPECT_EQ(TextAttr, 0x1E);
}

// The line is what ReadLine returns, the echo what stays on the screen. They differ when a line
// ends in blanks, because Row cuts those.
struct ReadCase {
  const char* name;
  std::string keys;
  std::string line;
  std::string echo;
};

class ReadLineTest : public ConsoleTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadLineTest, EditsAndEchoesTheLine) {
  const ReadCase& c = GetParam();
  Start(c.keys);
  VidSetCursor(21, 3);
  String s;
  ReadLine(s);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.text), s.length), c.line);
  // An empty echo leaves the row shorter than 21 characters, and substr throws when it starts past
  // the end; the minimum prevents that.
  EXPECT_EQ(Row(3).substr(std::min<size_t>(21, Row(3).size())), c.echo);
  EXPECT_EQ(Cursor(), std::make_pair(0, 4));  // Enter ends with CR LF
}

// In ctrl_d_brings_back_one, two backspaces move the position from 3 to 1, but the kept text still
// ends at 3, so Ctrl-D brings back the b. ctrl_f_first_key_of_first_line relies on ConsoleInit:
// the line buffer outlives earlier tests, yet nothing of it may come back.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadLineTest,
    ::testing::Values(ReadCase{"plain", "abc\r", "abc", "abc"}, ReadCase{"empty", "\r", "", ""},
                      ReadCase{"blanks_kept", "  a \r", "  a ", "  a"},
                      ReadCase{"backspace", "abc\bd\r", "abd", "abd"},
                      ReadCase{"ctrl_s_is_backspace", "abc\x13\r", "ab", "ab"},
                      ReadCase{"backspace_on_empty_line", "\b\bx\r", "x", "x"},
                      ReadCase{"esc_clears_all",
                               "abc\x1b"
                               "de\r",
                               "de", "de"},
                      ReadCase{"ctrl_a_clears_all", "abc\x01z\r", "z", "z"},
                      ReadCase{"ctrl_d_brings_back_one", "abc\b\b\x04\r", "ab", "ab"},
                      ReadCase{"ctrl_f_brings_back_all", "abcdef\x01\x06\r", "abcdef", "abcdef"},
                      ReadCase{"ctrl_f_first_key_of_first_line", "\x06x\r", "x", "x"},
                      ReadCase{"control_keys_ignored", "a\x02\x1a\x07\tb\r", "ab", "ab"},
                      ReadCase{"high_bytes_taken", "\x82\xfe\r", "\x82\xfe", "\x82\xfe"},
                      ReadCase{"ctrl_j_ignored", "ab\ncd\r", "abcd", "abcd"}),
    [](const auto& info) { return std::string(info.param.name); });

// A key beyond a full line is refused with the bell: the keys typed ahead
// with it, the Enter and the next line too, are dropped, so that no cut name
// is ended; the keys typed after a pause are taken.
TEST_F(ConsoleTest, ReadLineKeepsAtMost126CharactersAndDropsTheKeysBeyond) {
  // The 127th k is refused, and the flush takes the other three, the Enter and the next line with
  // it. After the pause, the first Enter ends the full line and "after" is the second one.
  Start(std::string(130, 'k') + "\rnext\r");
  screen().Pause();
  screen().Type("\rafter\r");
  VidSetCursor(21, 3);
  String s;
  ReadLine(s);
  EXPECT_EQ(s.length, 126);
  EXPECT_EQ(screen().beeps(), 1);
  // 21 + 126 cells: the echo wraps once and stops after the 126th.
  EXPECT_EQ(Row(4), std::string(126 - 59, 'k'));
  EXPECT_EQ(Cursor(), std::make_pair(0, 5));
  String next;
  ReadLine(next);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(next.text), next.length), "after");
  EXPECT_EQ(screen().reads_past_the_end(), 0);
}

// A key that the host refused is refused as one past a full line: the bell,
// and what came with it dropped up to the keyboard's pause; no character
// of it is stored.
TEST_F(ConsoleTest, ReadLineRefusesAKeyTheHostRefusedAndDropsTheKeysThatCameWithIt) {
  // The flush that follows the refused key drops c, d and their Enter; a and b stay in the line,
  // and e and the last Enter complete it.
  Start("ab");
  screen().TypeKey(kKeyRefused);
  screen().Type("cd\r");
  screen().Pause();
  screen().Type("e\r");
  String s;
  ReadLine(s);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(s.text), s.length), "abe");
  EXPECT_EQ(screen().beeps(), 1);
  EXPECT_EQ(screen().flushes(), 1);
  EXPECT_EQ(screen().reads_past_the_end(), 0);
}

TEST_F(ConsoleTest, CtrlDAndCtrlFBringBackTheKeptTextOfThePreviousLine) {
  // In the second line x replaces the a, and Ctrl-F brings back the other five characters from
  // position 1. That line is then the kept text, so two Ctrl-D give x and b.
  Start("abcdef\rx\x06\r\x04\x04\r");
  String first, second, third;
  ReadLine(first);
  ReadLine(second);
  ReadLine(third);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(second.text), second.length), "xbcdef");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(third.text), third.length), "xb");
}

TEST_F(ConsoleTest, KeptTextEndsAtThePreviousLineEnd) {
  // "def" was removed before Enter, so the next line cannot bring it back.
  Start("abcdef\b\b\b\r\x06\r");
  String first, second;
  ReadLine(first);
  ReadLine(second);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(second.text), second.length), "abc");
}

TEST_F(ConsoleTest, CtrlBreakAtAWriteShowsCaretCAndEndsWith255) {
  VidSetCursor(0, 2);
  screen().PressBreak();
  // The break is already pending, but a write looks for it only after its text is shown, so the x
  // comes before ^C.
  EXPECT_EQ(fake::RunToExit([] { WriteText("x"); }), 255);
  EXPECT_EQ(Row(2), "x^C");
  EXPECT_EQ(Cursor(), std::make_pair(0, 3));
  EXPECT_TRUE(screen().console_closed());
}

TEST_F(ConsoleTest, CtrlBreakWhileWaitingForAKeyShowsCaretCAndEndsWith255) {
  Start("ab");
  // The break comes after a and b have been echoed. ReadKeyChar looks for it both before and after
  // it waits for a key, so neither c nor d reaches the screen.
  screen().TypeBreak();
  screen().Type("cd\r");
  VidSetCursor(0, 2);
  EXPECT_EQ(fake::RunToExit([] {
              String s;
              ReadLine(s);
            }),
            255);
  EXPECT_EQ(Row(2), "ab^C");
  EXPECT_EQ(Cursor(), std::make_pair(0, 3));
  // CheckBreak clears the break before it writes ^C and halts, so none is left pending.
  EXPECT_FALSE(screen().break_hit());
}

}  // namespace
