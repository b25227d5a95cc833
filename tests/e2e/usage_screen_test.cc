// The usage screen, as a terminal shows it: without an option, with blanks
// only, and with an option that names no style.
#include "tests/data/usage_screen.h"

#include <gtest/gtest.h>

#include "lindra_session.h"

namespace e2e {
namespace {

using namespace cga;

// What the terminal shows for the code page 437 bytes of the usage screen.
std::string Utf8(const std::string& cp437) {
  std::string text;
  for (char ch : cp437) {
    switch (static_cast<uint8_t>(ch)) {
      case 0xC4:
        text += "─";
        break;
      case 0xFA:
        text += "·";
        break;
      default:
        EXPECT_LT(static_cast<uint8_t>(ch), 0x80) << "no glyph for this byte here";
        text += ch;
    }
  }
  return text;
}

void ExpectUsageScreen(const PtyTerminal& term, int cols) {
  // Every cell of the first 80 columns: the image's, and elsewhere the
  // cleared screen's blanks in light grey.  All of them are on black.
  for (const usage_screen::Run& r : usage_screen::ScreenRuns(kLightGrey)) {
    EXPECT_TRUE(ShowsText(term, r.row, r.col, Utf8(r.chars), r.attr & 0x0F));
  }
  // Whatever the shell showed is gone, also beyond the program's 80 columns.
  EXPECT_EQ(term.RowText(0), "");
  if (cols > 80) {
    EXPECT_EQ(term.CellAt(4, cols - 1).chars, U" ");
  }
  // The program leaves its cursor at column 1 below the image; at the end
  // the prompt gets the start of that row.
  EXPECT_EQ(term.CursorCol(), 0);
  EXPECT_EQ(term.CursorRow(), 14);
  ExpectRestored(term);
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
  options.stderr_to_pipe = true;
  PtyTerminal term(options);
  EXPECT_EQ(term.WaitExit(), 1);
  ExpectUsageScreen(term, 80);
  // Nobody typed at the terminal: the option that the usage screen hides is
  // told on standard error.
  EXPECT_EQ(term.Stderr(), "lindra: -X: invalid option\n");
}

}  // namespace
}  // namespace e2e
