// lindra.exe's form and run under Wine: the rows it writes from where it
// started, the output file of every style, the summary, and every way the
// form ends the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include "wine_session.h"

namespace e2e {
namespace {

using namespace cga;

const char* kSample = "Hello \"World\" it's\r\n\r\nlast";
const char* kDashes = " ├───────────────────────────-----····";

class ExeFormTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_.Write("in.txt", kSample); }

  std::unique_ptr<PtyTerminal> Start(std::vector<std::string> args, int rows = 25) {
    RunOptions options = LindraExe(folder_, std::move(args));
    options.rows = rows;
    auto term = std::make_unique<PtyTerminal>(options);
    EXPECT_TRUE(WaitForExeForm(*term)) << term->ScreenText();
    return term;
  }

  Folder folder_;
};

// The form's three rows from row f.
void ExpectForm(const PtyTerminal& term, int f) {
  EXPECT_TRUE(ShowsConsoleText(term, f, 0, "┌─■", kDarkGrey));
  EXPECT_TRUE(ShowsConsoleText(term, f, 3, " File To Convert.:", kCyan));
  EXPECT_TRUE(ShowsConsoleText(term, f + 1, 0, "└┬■", kDarkGrey));
  EXPECT_TRUE(ShowsConsoleText(term, f + 1, 3, " OutPut File.....:", kCyan));
  EXPECT_TRUE(ShowsConsoleText(term, f + 2, 0, kDashes, kDarkGrey));
}

// The rows of a run from its "Working" row w, both answers short; the
// spinner shows a blank until line 51, from there on the bar.
void ExpectSummary(const PtyTerminal& term, int w, const std::string& count) {
  EXPECT_TRUE(ShowsConsoleText(term, w, 0, " ├─■", kDarkGrey));
  EXPECT_TRUE(ShowsConsoleText(term, w, 4, " Working", kLightCyan));
  EXPECT_TRUE(ShowsConsoleText(term, w, 12, " [", kDarkGrey));
  if (std::stoi(count) < 51) {
    EXPECT_TRUE(ShowsConsoleText(term, w, 14, " ", kDarkGrey));
  } else {
    EXPECT_TRUE(ShowsConsoleText(term, w, 14, "|", kWhite));
  }
  EXPECT_TRUE(ShowsConsoleText(term, w, 15, "]", kDarkGrey));
  EXPECT_TRUE(ShowsConsoleText(term, w + 1, 0, " ├─■ ", kDarkGrey));
  EXPECT_TRUE(ShowsConsoleText(term, w + 1, 5, "Lines Converted :", kLightCyan));
  EXPECT_TRUE(ShowsConsoleText(term, w + 1, 23, count, kCyan));
  EXPECT_EQ(term.RowText(w + 2), " ▀");
  EXPECT_TRUE(ShowsConsoleText(term, w + 2, 0, " ▀", kDarkGrey));
  EXPECT_TRUE(
      ShowsConsoleText(term, w + 3, 0, " Convert Ascii to Pascal/Pcboard(PPS)", kLightBlue));
  EXPECT_TRUE(ShowsConsoleText(term, w + 3, 37, " / ", kDarkGrey));
  EXPECT_TRUE(ShowsConsoleText(term, w + 3, 40, "Morvane Release'96", kMagenta));
  EXPECT_EQ(term.CursorRow(), w + 4);
  EXPECT_EQ(term.CursorCol(), 0);
}

TEST_F(ExeFormTest, AsksForTheNamesBehindThePromptsAndShowsTheSummary) {
  auto term = Start({"-SL"});
  // The form's first line end leaves the row the program started on blank.
  EXPECT_EQ(term->RowText(kStartRow), "");
  ExpectForm(*term, kStartRow + 1);
  EXPECT_EQ(term->CursorRow(), kStartRow + 1);
  EXPECT_EQ(term->CursorCol(), 21);
  EXPECT_TRUE(term->CursorVisible());
  term->Send("in.txt");
  ASSERT_TRUE(term->WaitForText("in.txt"));
  EXPECT_TRUE(ShowsConsoleText(*term, kStartRow + 1, 21, "in.txt", kWhite));
  term->Send(kEnter);
  ASSERT_TRUE(
      term->WaitFor([&] { return term->CursorRow() == kStartRow + 2 && term->CursorCol() == 21; }));
  term->Send(std::string("out.pps") + kEnter);
  EXPECT_EQ(term->WaitExit(), 0);
  EXPECT_TRUE(ShowsConsoleText(*term, kStartRow + 2, 21, "out.pps", kWhite));
  ExpectSummary(*term, kStartRow + 4, "3");
  ExpectRestored(*term);
}

TEST_F(ExeFormTest, EveryStyleWritesItsExactBytes) {
  struct Case {
    const char* option;
    std::string output;
  } cases[] = {
      {"-P", "Write('Hello \"World\" it's');\r\nWrite('');\r\nWrite('last');\r\n"},
      {"-pl", "WriteLn('Hello \"World\" it's');\r\nWriteLn('');\r\nWriteLn('last');\r\n"},
      {"-S", "Print \"Hello \"World\" it's\"\r\nPrint \"\"\r\nPrint \"last\"\r\n"},
      {"-Sl", "Println \"Hello \"World\" it's\"\r\nPrintln \"\"\r\nPrintln \"last\"\r\n"},
      {"-SF", "FDput \"Hello \"World\" it's\"\r\nFDput \"\"\r\nFDput \"last\"\r\n"},
      {"-sfl", "FDputln \"Hello \"World\" it's\"\r\nFDputln \"\"\r\nFDputln \"last\"\r\n"},
  };
  for (const Case& c : cases) {
    auto term = Start({c.option});
    term->Send(std::string("in.txt") + kEnter + "out.src" + kEnter);
    EXPECT_EQ(term->WaitExit(), 0) << c.option;
    EXPECT_EQ(folder_.Read("out.src"), c.output) << c.option;
    EXPECT_EQ(term->RowText(kStartRow + 5), " ├─■ Lines Converted : 3") << c.option;
  }
}

TEST_F(ExeFormTest, UserStyleAsksForPrefixAndSuffixFirst) {
  RunOptions options = LindraExe(folder_, {"-U"});
  PtyTerminal term(options);
  ASSERT_TRUE(WaitForExePrompt(term, "Input String for beging at line"));
  term.Send(std::string("<<") + kEnter);
  ASSERT_TRUE(term.WaitForText("Input String for the end of line"));
  term.Send(std::string(">>") + kEnter);
  ASSERT_TRUE(WaitForExeForm(term));
  term.Send(std::string("in.txt") + kEnter + "out.txt" + kEnter);
  EXPECT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(folder_.Read("out.txt"), "<<Hello \"World\" it's>>\r\n<<>>\r\n<<last>>\r\n");
}

TEST_F(ExeFormTest, ARunInAShortConsoleScrollsAndKeepsItsRowsTogether) {
  folder_.Write("in.txt", Lines(300));
  auto term = Start({"-P"}, 8);
  term->Send(std::string("in.txt") + kEnter + "out.pas" + kEnter);
  EXPECT_EQ(term->WaitExit(), 0);
  // The blank row the program started on, the form's three rows, the run's
  // four and the cursor's row make nine: the first went up into the
  // terminal's scrollback.
  ExpectSummary(*term, 3, "300");
  EXPECT_EQ(term->RowText(2), kDashes);
  EXPECT_EQ(term->RowText(1), "└┬■ OutPut File.....:out.pas");
  EXPECT_EQ(term->RowText(0), "┌─■ File To Convert.:in.txt");
  ASSERT_EQ(term->Scrollback().size(), 1u);
  EXPECT_EQ(term->Scrollback().back(), "");
  EXPECT_EQ(folder_.Read("out.pas").substr(0, 18), "Write('line 0');\r\n");
}

TEST_F(ExeFormTest, AnEmptyNameEndsWithOneAndCreatesNothing) {
  auto term = Start({"-SL"});
  term->Send(std::string("in.txt") + kEnter + kEnter);
  EXPECT_EQ(term->WaitExit(), 1);
  EXPECT_FALSE(folder_.Exists("out.pps"));
  ExpectForm(*term, kStartRow + 1);
  EXPECT_EQ(term->CursorRow(), kStartRow + 4);  // below the form, not on its last row
  EXPECT_EQ(term->CursorCol(), 0);
  ExpectRestored(*term);
}

TEST_F(ExeFormTest, AMissingInputEndsWithItsDosErrorNumber) {
  struct Case {
    const char* name;
    int code;
  } cases[] = {{"missing.txt", 2}, {"nodir\\in.txt", 3}, {".", 5}};
  for (const Case& c : cases) {
    RunOptions options = LindraExe(folder_, {"-SL"});
    options.stderr_to_pipe = true;
    PtyTerminal term(options);
    ASSERT_TRUE(WaitForExeForm(term));
    term.Send(std::string(c.name) + kEnter);
    EXPECT_EQ(term.WaitExit(), c.code) << c.name;
    // One line with Windows' reason.
    EXPECT_EQ(term.Stderr().rfind(std::string("lindra: ") + c.name + ": ", 0), 0u) << term.Stderr();
    EXPECT_EQ(term.Stderr().find('\n'), term.Stderr().size() - 1) << term.Stderr();
  }
}

TEST_F(ExeFormTest, AnOutputInAMissingFolderEndsWithThree) {
  auto term = Start({"-SL"});
  term->Send(std::string("in.txt") + kEnter + "nodir\\out.pps" + kEnter);
  EXPECT_EQ(term->WaitExit(), 3);
  EXPECT_NE(term->ScreenText().find("Runtime error 003 at 0002:"), std::string::npos)
      << term->ScreenText();
}

// A typed character that code page 437 cannot hold as itself is not taken:
// not stored and not echoed.  (The program sounds the bell for it too, but
// Wine's console passes no bell on to the terminal.)  The keys that came
// with it are dropped, so the next key is typed after a pause.
TEST_F(ExeFormTest, AKeyThatCannotBeStoredIsNotTaken) {
  for (const char* refused : {"€", "☺", "♪", "←"}) {
    SCOPED_TRACE(refused);
    folder_.Write("inx", "a\r\n");
    auto term = Start({"-P"});
    term->Send(std::string("in") + refused);
    ASSERT_TRUE(term->WaitForText("Convert.:in")) << term->ScreenText();
    usleep(500 * 1000);
    term->Send("x");
    ASSERT_TRUE(term->WaitForText("Convert.:inx")) << term->ScreenText();
    term->Send(std::string(kEnter) + "out.pas" + kEnter);
    EXPECT_EQ(term->WaitExit(), 0);
    EXPECT_EQ(term->RowText(kStartRow + 1), "┌─■ File To Convert.:inx");
    EXPECT_EQ(folder_.Read("out.pas"), "Write('a');\r\n");
  }
}

// A paste that arrives in pieces, as over any remote link: the keys that
// came with a refused one are dropped up to the console's first pause, so
// that the rest of the paste never ends the name and empties a file.
TEST_F(ExeFormTest, APasteInPiecesWithARefusedKeyEndsNoName) {
  folder_.Write("in.txt", "a\r\n");
  folder_.Write("report.txt", "keep me\r\n");
  auto term = Start({"-P"});
  term->Send(std::string("in.txt") + kEnter);
  ASSERT_TRUE(term->WaitForText("OutPut File.....:")) << term->ScreenText();
  ASSERT_TRUE(term->WaitFor([&] { return term->CursorRow() == kStartRow + 2; }));
  term->SendInPieces({"report€", ".txt" + std::string(kEnter)}, 10);
  EXPECT_FALSE(term->WaitFor([&] { return term->Exited(); }, 1000)) << term->ScreenText();
  EXPECT_EQ(folder_.Read("report.txt"), "keep me\r\n");
  term->Send(std::string("\x01") + "out.pas" + kEnter);  // Ctrl-A erases the answer
  EXPECT_EQ(term->WaitExit(), 0) << term->ScreenText();
  EXPECT_EQ(folder_.Read("out.pas"), "Write('a');\r\n");
  EXPECT_EQ(folder_.Read("report.txt"), "keep me\r\n");
}

// Keys typed before the program takes the console, while Wine still starts
// it, are kept: both answers typed at once after the start are taken.
TEST_F(ExeFormTest, KeysTypedBeforeTheProgramTakesTheConsoleAreKept) {
  for (int delay_ms : {0, 300, 1000}) {
    SCOPED_TRACE(delay_ms);
    Folder folder;
    folder.Write("in.txt", "a\r\n");
    PtyTerminal term(LindraExe(folder, {"-P"}));
    term.WaitFor([] { return false; }, delay_ms);
    term.Send(std::string("in.txt") + kEnter + "out.pas" + kEnter);
    EXPECT_EQ(term.WaitExit(), 0) << term.ScreenText();
    EXPECT_EQ(folder.Read("out.pas"), "Write('a');\r\n");
  }
}

TEST_F(ExeFormTest, CtrlCAtAPromptWritesCaretCAndEndsWith255) {
  auto term = Start({"-SL"});
  term->Send("in");
  ASSERT_TRUE(term->WaitForText("Convert.:in"));
  term->Send("\x03");
  EXPECT_EQ(term->WaitExit(), 255);
  EXPECT_TRUE(ShowsConsoleText(*term, kStartRow + 1, 21, "in^C", kWhite)) << term->ScreenText();
  // The shell's prompt comes below the form, which stays whole.
  ExpectForm(*term, kStartRow + 1);
  EXPECT_EQ(term->CursorRow(), kStartRow + 4);
  EXPECT_EQ(term->CursorCol(), 0);
  EXPECT_FALSE(folder_.Exists("out.pps"));
  ExpectRestored(*term);
}

// A run whose input never ends (\dev\zero: one line without end) makes no
// console output at which the first Ctrl-C is acted on; the second ends the
// program at once.
TEST_F(ExeFormTest, ASecondCtrlCEndsARunThatNeverTakesTheFirst) {
  auto term = Start({"-SL"});
  term->Send(std::string("\\dev\\zero") + kEnter + "\\dev\\null" + kEnter);
  ASSERT_TRUE(term->WaitForText("Working [ ]")) << term->ScreenText();
  // Let the program get into its endless read: a Ctrl-C before its last
  // console output would be acted on there.
  term->WaitFor([] { return false; }, 1000);
  term->Send("\x03");
  EXPECT_EQ(term->WaitExit(500), -1) << "ended at the first Ctrl-C";
  term->Send("\x03");
  EXPECT_EQ(term->WaitExit(), 255);
  ExpectRestored(*term);
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// The transcript of a -SL run of in.txt (the sample's three lines) to
// out.pps.
const char* kTranscript =
    "┌─■ File To Convert.:in.txt\n"
    "└┬■ OutPut File.....:out.pps\n"
    " ├───────────────────────────-----····\n"
    " ├─■ Working [ ]\n"
    " ├─■ Lines Converted : 3\n"
    " ▀\n"
    " Convert Ascii to Pascal/Pcboard(PPS) / Morvane Release'96\n";

// lindra.exe -SL > log typed at the console: the form and the echo on the
// console, the transcript in the file.
TEST_F(ExeFormTest, WithTheOutputInAFileTheConsoleStillShowsTheForm) {
  RunOptions options = LindraExe(folder_, {"-SL"});
  options.stdout_file = folder_.Path("log.txt");
  PtyTerminal term(options);
  ASSERT_TRUE(WaitForExeForm(term)) << term.ScreenText();
  ExpectForm(term, kStartRow + 1);
  term.Send("in.txt");
  ASSERT_TRUE(term.WaitForText("Convert.:in.txt")) << term.ScreenText();
  term.Send(std::string(kEnter) + "out.pps" + kEnter);
  EXPECT_EQ(term.WaitExit(), 0);
  ExpectSummary(term, kStartRow + 4, "3");
  EXPECT_EQ(folder_.Read("log.txt"), kTranscript);
  EXPECT_EQ(folder_.Read("out.pps"),
            "Println \"Hello \"World\" it's\"\r\nPrintln \"\"\r\nPrintln \"last\"\r\n");
  ExpectRestored(term);
}

// printf 'in.txt\nout.pps\n' | lindra.exe -SL at the console: the form and
// the answers as if typed.
TEST_F(ExeFormTest, PipedKeysAreShownOnTheConsole) {
  RunOptions options = LindraExe(folder_, {"-SL"});
  options.stdin_is_pty = false;
  options.stdin_data = "in.txt\nout.pps\n";
  PtyTerminal term(options);
  EXPECT_EQ(term.WaitExit(), 0);
  ExpectForm(term, kStartRow + 1);
  EXPECT_TRUE(ShowsConsoleText(term, kStartRow + 1, 21, "in.txt", kWhite));
  EXPECT_TRUE(ShowsConsoleText(term, kStartRow + 2, 21, "out.pps", kWhite));
  ExpectSummary(term, kStartRow + 4, "3");
  EXPECT_EQ(folder_.Read("out.pps"),
            "Println \"Hello \"World\" it's\"\r\nPrintln \"\"\r\nPrintln \"last\"\r\n");
}

}  // namespace
}  // namespace e2e
