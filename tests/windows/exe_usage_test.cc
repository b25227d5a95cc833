// lindra.exe's usage screen under Wine, cell for cell: without an option,
// after an unknown one, without colour, and as a transcript.
#include <gtest/gtest.h>

#include <codecvt>
#include <locale>
#include <regex>

#include "platform/cp437.h"
#include "tests/data/usage_screen.h"
#include "wine_session.h"

namespace e2e {
namespace {

using namespace cga;

// What the console shows for code page 437 bytes: their glyphs.
std::string Glyphs(const std::string& cp437) {
  std::u32string text;
  for (char ch : cp437) text += platform::Cp437Glyph(static_cast<uint8_t>(ch));
  std::wstring_convert<std::codecvt_utf8<char32_t>, char32_t> convert;
  return convert.to_bytes(text);
}

void ExpectUsageScreen(const PtyTerminal& term) {
  // Every cell of the 80 x 25 screen: the image's, and elsewhere the cleared
  // screen's blanks in light grey, all on black.
  for (const usage_screen::Run& r : usage_screen::ScreenRuns(kLightGrey)) {
    EXPECT_TRUE(ShowsConsoleText(term, r.row, r.col, Glyphs(r.chars), r.attr & 0x0F));
  }
  // The program leaves its cursor at column 1 below the image; at the end
  // the prompt gets the start of that row.
  EXPECT_EQ(term.CursorCol(), 0);
  EXPECT_EQ(term.CursorRow(), 14);
  ExpectRestored(term);
}

TEST(ExeUsageTest, NoOptionShowsTheUsageScreenAndExitsWithOne) {
  Folder folder;
  PtyTerminal term(LindraExe(folder, {}));
  EXPECT_EQ(term.WaitExit(), 1);
  ExpectUsageScreen(term);
  EXPECT_EQ(term.Output().find("Invalid"), std::string::npos);
}

TEST(ExeUsageTest, UnknownOptionSaysSoInRedThenShowsTheUsageScreen) {
  for (const char* option : {"-X", "/P", "-SL,"}) {
    Folder folder;
    PtyTerminal term(LindraExe(folder, {option}));
    EXPECT_EQ(term.WaitExit(), 1) << option;
    ExpectUsageScreen(term);
    // The message went out in red before the screen was cleared.
    const std::string& out = term.Output();
    const size_t message = out.find(" Invalid Command..");
    ASSERT_NE(message, std::string::npos) << option << "\n" << out;
    EXPECT_NE(out.rfind("\x1b[31m", message), std::string::npos) << option;
  }
}

// A console wider than 80 columns: the image in the first 80, the rest of
// each row cleared too.
TEST(ExeUsageTest, A132ColumnConsoleShowsTheImageInItsFirst80Columns) {
  Folder folder;
  RunOptions options = LindraExe(folder, {});
  options.cols = 132;
  options.rows = 40;
  PtyTerminal term(options);
  EXPECT_EQ(term.WaitExit(), 1);
  ExpectUsageScreen(term);
  for (int row : {1, 4, 30, 39})
    EXPECT_TRUE(ShowsConsoleText(term, row, 80, std::string(52, ' '), kLightGrey));
}

TEST(ExeUsageTest, NoColorSendsNoColour) {
  Folder folder;
  RunOptions options = LindraExe(folder, {"-Q"});
  options.env_extra.push_back("NO_COLOR=1");
  PtyTerminal term(options);
  EXPECT_EQ(term.WaitExit(), 1);
  EXPECT_TRUE(ShowsConsoleText(term, 1, 7, "Convert Ascii to Pascal/Pcboard(PPS)", kDefault));
  EXPECT_TRUE(ShowsConsoleText(term, 4, 9, "lindra.exe  -Options", kDefault));
  // Every colour that Wine's console set is the terminal's own.
  const std::regex sgr("\x1b\\[([0-9;]*)m");
  const std::string& out = term.Output();
  for (auto m = std::sregex_iterator(out.begin(), out.end(), sgr); m != std::sregex_iterator();
       ++m) {
    EXPECT_TRUE((*m)[1] == "" || (*m)[1] == "0" || (*m)[1] == "39" || (*m)[1] == "49") << (*m)[1];
  }
}

TEST(ExeUsageTest, PipedOutputIsThePlainTranscriptOfThePosixProgram) {
  Folder folder;
  Piped exe = RunExePiped(folder, {}, "");
  Piped posix = RunPosixPiped(folder, {}, "");
  EXPECT_EQ(exe.code, 1);
  EXPECT_NE(exe.out.find("\n  Usage: lindra.exe  -Options\n"), std::string::npos) << exe.out;
  EXPECT_EQ(exe.out, posix.out);
  EXPECT_EQ(exe.err, "");
}

}  // namespace
}  // namespace e2e
