// Whole conversions in the terminal: the output file of every style, the
// "Working" row with its spinner, the count and the credit line.
#include <gtest/gtest.h>

#include "lindra_session.h"

namespace e2e {
namespace {

using namespace cga;

// Three lines: one with both kinds of quote, an empty one, and a last one without a line end. The
// expected outputs show that the quotes are copied without escaping, that the empty line still
// gets its prefix and suffix, and that the last line counts.
const char* kSample = "Hello \"World\" it's\r\n\r\nlast";

struct StyleCase {
  const char* option;
  std::string output;
};

class StyleTest : public ::testing::TestWithParam<StyleCase> {};

TEST_P(StyleTest, WritesEveryLineBetweenTheStylesPrefixAndSuffix) {
  Folder folder;
  folder.Write("in.txt", kSample);
  PtyTerminal term(Lindra(folder, {GetParam().option}));
  ASSERT_TRUE(WaitForForm(term));
  term.Send(std::string("in.txt") + kEnter + "out.src" + kEnter);
  EXPECT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(folder.Read("out.src"), GetParam().output);
  // The form takes rows 2 to 4 and the "Working" row is 5, so the count stands on row 6.
  EXPECT_EQ(term.RowText(6), " ├─■ Lines Converted : 3");
}

// An l after the style's letters picks the command that ends its line: "-P" gives Write and "-pl"
// WriteLn. Upper and lower case are both taken, as "-SF" and "-sfl" show.
INSTANTIATE_TEST_SUITE_P(
    Options, StyleTest,
    ::testing::Values(
        StyleCase{"-P", "Write('Hello \"World\" it's');\r\nWrite('');\r\nWrite('last');\r\n"},
        StyleCase{"-pl",
                  "WriteLn('Hello \"World\" it's');\r\nWriteLn('');\r\nWriteLn('last');\r\n"},
        StyleCase{"-S", "Print \"Hello \"World\" it's\"\r\nPrint \"\"\r\nPrint \"last\"\r\n"},
        StyleCase{"-Sl",
                  "Println \"Hello \"World\" it's\"\r\nPrintln \"\"\r\nPrintln \"last\"\r\n"},
        StyleCase{"-SF", "FDput \"Hello \"World\" it's\"\r\nFDput \"\"\r\nFDput \"last\"\r\n"},
        StyleCase{"-sfl",
                  "FDputln \"Hello \"World\" it's\"\r\nFDputln \"\"\r\nFDputln \"last\"\r\n"}),
    [](const auto& info) {
      // Test names may not hold a dash, so the pointer steps over it: "-pl" becomes "pl". The
      // remaining letters must differ from case to case, as the names within a suite have to be
      // unique.
      std::string name = info.param.option + 1;
      return name;
    });

// The rows of a run from its "Working" row, row w, on; both answers short.
void ExpectSummary(const PtyTerminal& term, int w, const std::string& count) {
  // The pieces lie side by side: columns 0 to 3, 4 to 11, 12 and 13, then the spinner in 14 and
  // its bracket in 15. Column 14 is left to the callers, since what it shows depends on the number
  // of lines.
  EXPECT_TRUE(ShowsText(term, w, 0, " ├─■", kDarkGrey));
  EXPECT_TRUE(ShowsText(term, w, 4, " Working", kLightCyan));
  EXPECT_TRUE(ShowsText(term, w, 12, " [", kDarkGrey));
  EXPECT_TRUE(ShowsText(term, w, 15, "]", kDarkGrey));
  EXPECT_TRUE(ShowsText(term, w + 1, 0, " ├─■ ", kDarkGrey));
  EXPECT_TRUE(ShowsText(term, w + 1, 5, "Lines Converted :", kLightCyan));
  // The label's 17 characters from column 5 end in column 21, and the count starts in 23.
  EXPECT_EQ(term.CellAt(w + 1, 22).chars, U" ");  // never written
  EXPECT_TRUE(ShowsText(term, w + 1, 23, count, kCyan));
  EXPECT_TRUE(ShowsText(term, w + 2, 0, " ▀", kDarkGrey));
  // The check above covers only the start of the row; this one also proves that nothing follows
  // the block.
  EXPECT_EQ(term.RowText(w + 2), " ▀");
  EXPECT_TRUE(ShowsText(term, w + 3, 0, " Convert Ascii to Pascal/Pcboard(PPS)", kLightBlue));
  EXPECT_TRUE(ShowsText(term, w + 3, 37, " / ", kDarkGrey));
  EXPECT_TRUE(ShowsText(term, w + 3, 40, "Morvane Release'96", kMagenta));
  EXPECT_EQ(term.CursorRow(), w + 4);
  EXPECT_EQ(term.CursorCol(), 0);
  ExpectRestored(term);
}

TEST(ConversionTest, ShowsTheWorkingRowTheCountAndTheCreditLine) {
  Folder folder;
  folder.Write("in.txt", Lines(3));
  PtyTerminal term(Lindra(folder, {"-SL"}));
  ASSERT_TRUE(WaitForForm(term));
  term.Send(std::string("in.txt") + kEnter + "out.pps" + kEnter);
  EXPECT_EQ(term.WaitExit(), 0);
  ExpectSummary(term, 5, "3");
  EXPECT_TRUE(ShowsText(term, 5, 14, " ", kDarkGrey));  // the spinner never turned
  // Column 1 joins into one line from the second prompt down.
  std::u32string column;
  // Row 3 is the second prompt, row 4 the form's dashes, 5 "Working", 6 the count and 7 the
  // closing block.
  for (int row = 3; row <= 7; row++) column += term.CellAt(row, 1).chars;
  EXPECT_EQ(column, U"┬├├├▀");
}

TEST(ConversionTest, TheSpinnerShowsWhereTheCycleStands) {
  struct Case {
    int lines;
    // The counts stand at the edges: 50 is still blank, 51 shows the first bar, 201 ends a cycle,
    // and 252 = 201 + 51 is the same place in the next one.
    const char* shown;
  } cases[] = {{50, " "}, {51, "|"}, {201, "/"}, {252, "|"}};
  for (const Case& c : cases) {
    Folder folder;
    folder.Write("in.txt", Lines(c.lines));
    PtyTerminal term(Lindra(folder, {"-S"}));
    ASSERT_TRUE(WaitForForm(term));
    term.Send(std::string("in.txt") + kEnter + "out.pps" + kEnter);
    EXPECT_EQ(term.WaitExit(), 0);
    // A blank spinner has the dark grey of its brackets, a turned one is white.
    EXPECT_TRUE(ShowsText(term, 5, 14, c.shown, c.lines > 50 ? kWhite : kDarkGrey)) << c.lines;
    ExpectSummary(term, 5, std::to_string(c.lines));
  }
}

TEST(ConversionTest, ARunOnTheLastRowsScrollsAndKeepsItsRowsTogether) {
  Folder folder;
  folder.Write("in.txt", Lines(300));
  RunOptions options = Lindra(folder, {"-P"});
  // Forty line feeds are more than the screen has rows, so the command line stands on the bottom
  // row before the program starts.
  options.prefill = std::string(40, '\n') + "$ lindra -P";
  PtyTerminal term(options);
  ASSERT_TRUE(WaitForForm(term));
  term.Send(std::string("in.txt") + kEnter + "out.pas" + kEnter);
  EXPECT_EQ(term.WaitExit(), 0);
  // Everything scrolled: the credit line's end leaves the cursor on the bottom row.
  ExpectSummary(term, 20, "300");
  EXPECT_TRUE(ShowsText(term, 20, 14, "|", kWhite));  // 300 lines: 99 into the second cycle
  // The form's last row must still be directly above the "Working" row after the scrolling.
  EXPECT_EQ(term.RowText(19), " ├───────────────────────────-----····");
}

TEST(ConversionTest, LongSecondAnswerMovesTheRunOneRowDown) {
  Folder folder;
  folder.Write("in.txt", Lines(2));
  // Answers start in column 21 of 80, so 59 characters fill the row exactly (21 + 59 = 80) and the
  // cursor moves on to the next one. The summary therefore starts on row 6 instead of 5.
  std::string name(59, 'o');
  PtyTerminal term(Lindra(folder, {"-SL"}));
  ASSERT_TRUE(WaitForForm(term));
  term.Send(std::string("in.txt") + kEnter + name + kEnter);
  EXPECT_EQ(term.WaitExit(), 0);
  ExpectSummary(term, 6, "2");
  EXPECT_EQ(folder.Read(name), "Println \"line 0\"\r\nPrintln \"line 1\"\r\n");
}

// The two questions come before the form and push it down: they start on row 2, the form on row 7
// and the summary on row 10.
TEST(ConversionTest, UserStyleAsksForPrefixAndSuffixFirst) {
  Folder folder;
  folder.Write("in.txt", "a'b\r\n");
  PtyTerminal term(Lindra(folder, {"-u"}));
  ASSERT_TRUE(WaitForPrompt(term, "Input String for beging at line", 2));
  EXPECT_EQ(term.RowText(1), "");
  EXPECT_TRUE(ShowsText(term, 2, 0, "Input String for beging at line", kCyan));
  EXPECT_TRUE(ShowsText(term, 3, 0, ".:", kDarkGrey));
  EXPECT_EQ(term.CursorRow(), 3);
  EXPECT_EQ(term.CursorCol(), 2);
  term.Send(std::string("say '") + kEnter);
  ASSERT_TRUE(WaitForPrompt(term, "Input String for the end of line", 2));
  EXPECT_TRUE(ShowsText(term, 3, 2, "say '", kWhite));
  EXPECT_TRUE(ShowsText(term, 4, 0, "Input String for the end of line", kCyan));
  term.Send(std::string("';") + kEnter);
  ASSERT_TRUE(WaitForForm(term));
  EXPECT_TRUE(ShowsText(term, 7, 0, "┌─■", kDarkGrey));  // row 6 is left empty
  term.Send(std::string("in.txt") + kEnter + "out.txt" + kEnter);
  EXPECT_EQ(term.WaitExit(), 0);
  // The apostrophe inside the line is not doubled, although the prefix and suffix put quotes
  // around it.
  EXPECT_EQ(folder.Read("out.txt"), "say 'a'b';\r\n");
  ExpectSummary(term, 10, "1");
}

// An empty answer is valid here, unlike at the form's prompts, where it ends the program with 1.
TEST(ConversionTest, UserStyleWithEmptyAnswersCopiesTheLines) {
  Folder folder;
  folder.Write("in.txt", "x\ry\r\n");
  PtyTerminal term(Lindra(folder, {"-U"}));
  ASSERT_TRUE(WaitForPrompt(term, "beging", 2));
  term.Send(std::string(kEnter) + kEnter);
  ASSERT_TRUE(WaitForForm(term));
  term.Send(std::string("in.txt") + kEnter + "out.txt" + kEnter);
  EXPECT_EQ(term.WaitExit(), 0);
  // A lone CR ends a line too, so "x\ry" becomes two lines, and each is written with CR LF.
  EXPECT_EQ(folder.Read("out.txt"), "x\r\ny\r\n");
}

TEST(ConversionTest, AnEmptyInputGivesAnEmptyOutputAndTheCountZero) {
  Folder folder;
  // Byte 1A ends the text, so nothing behind it is converted. The literal is in two parts because
  // a hex escape takes every hex digit that follows, and the "af" of "after" would join it.
  folder.Write("in.txt",
               "\x1a"
               "after the end");
  // The existing output file must be emptied even though no line is written to it.
  folder.Write("out.txt", "old contents");
  PtyTerminal term(Lindra(folder, {"-P"}));
  ASSERT_TRUE(WaitForForm(term));
  term.Send(std::string("in.txt") + kEnter + "out.txt" + kEnter);
  EXPECT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(folder.Read("out.txt"), "");
  ExpectSummary(term, 5, "0");
}

// Only names are translated between the terminal, the program and the host; file contents are
// copied byte for byte.
TEST(ConversionTest, NamesWithCodePage437CharactersReachTheHostAsUtf8) {
  Folder folder;
  folder.Write("café.txt", "é\r\n");
  PtyTerminal term(Lindra(folder, {"-S"}));
  ASSERT_TRUE(WaitForForm(term));
  term.Send(std::string("café.txt") + kEnter + "naïve.pps" + kEnter);
  EXPECT_EQ(term.WaitExit(), 0);
  // Each accented letter fills one cell, though it is two bytes in UTF-8.
  EXPECT_TRUE(ShowsText(term, 2, 21, "café.txt", kWhite));
  EXPECT_EQ(folder.Read("naïve.pps"), "Print \"é\"\r\n");  // the bytes pass unchanged
}

}  // namespace
}  // namespace e2e
