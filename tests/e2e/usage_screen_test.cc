// The usage screen, as a terminal shows it: without an option, with blanks
// only, and with an option that names no style.
#include <gtest/gtest.h>

#include "lindra_session.h"

namespace e2e {
namespace {

using namespace cga;

struct Segment {
  int row, col;
  const char* text;
  int fg;
};

// The usage image, run by run, as the terminal must show it.
const Segment kUsage[] = {
    {1, 0, "       ", kWhite},
    {1, 7, "Convert Ascii to Pascal/Pcboard(PPS)  ", kLightBlue},
    {1, 45, "/ ", kDarkGrey},
    {1, 47, "By Vexo ", kMagenta},
    {1, 55, "/ ", kDarkGrey},
    {1, 57, "Morvane Release'96", kMagenta},
    {2, 0, "····--", kDarkGrey},
    {2, 6, "-─", kLightGrey},
    {2, 8, "────────", kWhite},
    {2, 16, "─", kLightGrey},
    {2, 17, "───", kDarkGrey},
    {2, 20, "──", kLightGrey},
    {2, 22, "──────────────", kWhite},
    {2, 36, "─", kLightGrey},
    {2, 37, "─", kDarkGrey},
    {2, 38, "─", kLightGrey},
    {2, 39, "───────", kWhite},
    {2, 46, "─-", kLightGrey},
    {2, 48, "-··· ·", kDarkGrey},
    {2, 54, "--─", kLightGrey},
    {2, 57, "──", kWhite},
    {2, 59, "───", kLightGrey},
    {2, 62, "──────────", kWhite},
    {2, 72, "--", kLightGrey},
    {2, 74, "····", kDarkGrey},
    {4, 0, "  Usage: ", kDarkGrey},
    {4, 9, "lindra.exe  -Options", kWhite},
    {6, 0, "     ", kWhite},
    {6, 5, "-P   ", kLightCyan},
    {6, 10, "To Pascal Write('TexT')        ", kCyan},
    {6, 41, "-S   ", kLightCyan},
    {6, 46, "To Pcboard Print \"TexT\"", kCyan},
    {7, 0, "     ", kCyan},
    {7, 5, "-PL  ", kLightCyan},
    {7, 10, "To Pascal Writeln('TexT')      ", kCyan},
    {7, 41, "-SL  ", kLightCyan},
    {7, 46, "To Pcboard PrintLn \"TexT\"", kCyan},
    {9, 0, "                       ", kCyan},
    {9, 23, "-SF  ", kLightCyan},
    {9, 28, "To Pcboard Fdput \"TexT\"", kCyan},
    {10, 0, "                       ", kCyan},
    {10, 23, "-SFL ", kLightCyan},
    {10, 28, "To Pcboard Fdputln \"TexT\"", kCyan},
    {12, 0, "                             ", kCyan},
    {12, 29, "-U   ", kLightCyan},
    {12, 34, "UserDefine", kCyan},
};

// Where each painted row ends; the cells from there on are the cleared
// screen's blanks in light grey.
const std::pair<int, int> kRowEnds[] = {{1, 75}, {2, 78}, {4, 29},  {6, 69},
                                        {7, 71}, {9, 51}, {10, 53}, {12, 44}};

void ExpectUsageScreen(const PtyTerminal& term, int cols) {
  for (const Segment& s : kUsage) EXPECT_TRUE(ShowsText(term, s.row, s.col, s.text, s.fg));
  for (auto [row, end] : kRowEnds) {
    EXPECT_TRUE(ShowsText(term, row, end, std::string(80 - end, ' '), kLightGrey));
  }
  for (int row : {0, 3, 5, 8, 11, 13, 24}) {
    EXPECT_TRUE(ShowsText(term, row, 0, std::string(80, ' '), kLightGrey));
  }
  // Whatever the shell showed is gone, also beyond the program's 80 columns.
  EXPECT_EQ(term.RowText(0), "");
  if (cols > 80) {
    EXPECT_EQ(term.CellAt(4, cols - 1).chars, U" ");
  }
  EXPECT_EQ(term.CursorCol(), 1);
  EXPECT_EQ(term.CursorRow(), 14);
  EXPECT_TRUE(term.CursorVisible());
  EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesAfter()))
      << ModesToString(term.ModesBefore()) << "\n"
      << ModesToString(term.ModesAfter());
}

class UsageScreenTest : public ::testing::Test {
 protected:
  Folder folder_;
};

TEST_F(UsageScreenTest, NoOptionShowsTheUsageScreenAndExitsWithOne) {
  for (std::vector<std::string> args : {std::vector<std::string>{}, {""}, {" ", "\t"}}) {
    PtyTerminal term(Lindra(folder_, args));
    EXPECT_EQ(term.WaitExit(), 1);
    ExpectUsageScreen(term, 80);
    EXPECT_EQ(term.Output().find("Invalid"), std::string::npos);
  }
}

TEST_F(UsageScreenTest, UnknownOptionSaysSoInRedThenShowsTheUsageScreen) {
  for (const char* option : {"-X", "-PX", "/P", "--P", "\"-P\"", "-", "-SL,"}) {
    PtyTerminal term(Lindra(folder_, {option}));
    EXPECT_EQ(term.WaitExit(), 1) << option;
    ExpectUsageScreen(term, 80);
    // The message went out in red before the screen was cleared.
    const std::string& out = term.Output();
    size_t message = out.find(" Invalid Command..");
    ASSERT_NE(message, std::string::npos) << option;
    EXPECT_EQ(out.rfind("\x1b[0;31;40m", message), message - 10) << option;
    EXPECT_GT(out.find("\x1b[2J", message), message);
  }
}

TEST_F(UsageScreenTest, AValidOptionAfterAnotherWordDoesNotCount) {
  PtyTerminal term(Lindra(folder_, {"word", "-P"}));
  EXPECT_EQ(term.WaitExit(), 1);
  ExpectUsageScreen(term, 80);
}

TEST_F(UsageScreenTest, A132ColumnTerminalShowsTheImageInItsFirst80Columns) {
  RunOptions options = Lindra(folder_, {});
  options.cols = 132;
  options.rows = 40;
  options.prefill = std::string(130, 'x') + "\r\n$ lindra\r\n";
  PtyTerminal term(options);
  EXPECT_EQ(term.WaitExit(), 1);
  ExpectUsageScreen(term, 132);
}

TEST_F(UsageScreenTest, NoColorSendsNoColour) {
  RunOptions options = Lindra(folder_, {"-Q"});
  options.env_extra = {"NO_COLOR=1"};
  PtyTerminal term(options);
  EXPECT_EQ(term.WaitExit(), 1);
  EXPECT_TRUE(ShowsText(term, 1, 7, "Convert Ascii to Pascal/Pcboard(PPS)", kDefault));
  EXPECT_TRUE(ShowsText(term, 4, 9, "lindra.exe  -Options", kDefault));
  EXPECT_EQ(term.Output().find("\x1b[0;"), std::string::npos);
}

TEST_F(UsageScreenTest, PipedOutputIsAPlainTranscript) {
  RunOptions options = Lindra(folder_, {"-X"});
  options.stdin_is_pty = false;
  PtyTerminal term(options);
  EXPECT_EQ(term.WaitExit(), 1);
  ExpectUsageScreen(term, 80);
}

}  // namespace
}  // namespace e2e
