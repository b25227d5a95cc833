// The file selection form: where it stands, the answers behind its prompts,
// and every way it ends the program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "lindra_session.h"
#include "program.h"

namespace e2e {
namespace {

using namespace cga;

const char* kDashes = " ├───────────────────────────-----····";

int Bells(const PtyTerminal& term) {
  const std::string out = term.Output();
  return static_cast<int>(std::count(out.begin(), out.end(), '\a'));
}

// Types text as a person does, one character at a time: each waits for its
// echo or its bell, and after a bell there is a pause, longer than the
// terminal's bursts, before the next key.  A byte that begins no whole
// UTF-8 character is a key of its own.
void TypeKeyByKey(PtyTerminal& term, const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    for (size_t j = 1; j < n; j++) {
      if (i + j >= text.size() || (static_cast<uint8_t>(text[i + j]) & 0xC0) != 0x80) n = 1;
    }
    const int col = term.CursorCol(), bells = Bells(term);
    term.Send(text.substr(i, n));
    term.WaitFor([&] { return term.CursorCol() == col + 1 || Bells(term) > bells; });
    if (Bells(term) > bells) usleep(300 * 1000);
    i += n;
  }
}

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_.Write("in.txt", "one\r\ntwo\r\n"); }

  std::unique_ptr<PtyTerminal> Start(RunOptions options) {
    auto term = std::make_unique<PtyTerminal>(options);
    EXPECT_TRUE(WaitForForm(*term)) << term->ScreenText();
    return term;
  }
  std::unique_ptr<PtyTerminal> Start(std::vector<std::string> args = {"-SL"}) {
    return Start(Lindra(folder_, std::move(args)));
  }

  Folder folder_;
};

// The form's three rows from row f, with the answers in white behind the colons.
void ExpectForm(const PtyTerminal& term, int f) {
  EXPECT_TRUE(ShowsText(term, f, 0, "┌─■", kDarkGrey));
  EXPECT_TRUE(ShowsText(term, f, 3, " File To Convert.:", kCyan));
  EXPECT_TRUE(ShowsText(term, f + 1, 0, "└┬■", kDarkGrey));
  EXPECT_TRUE(ShowsText(term, f + 1, 3, " OutPut File.....:", kCyan));
  EXPECT_TRUE(ShowsText(term, f + 2, 0, kDashes, kDarkGrey));
}

TEST_F(FormTest, AsksForTheNamesBehindThePromptsBelowTheShellsText) {
  auto term = Start();
  EXPECT_EQ(term->RowText(0), "$ lindra");
  EXPECT_EQ(term->RowText(1), "");  // the row the cursor stood on is not written
  ExpectForm(*term, 2);
  EXPECT_EQ(term->CursorRow(), 2);
  EXPECT_EQ(term->CursorCol(), 21);
  EXPECT_TRUE(term->CursorVisible());
  term->Send("in.txt");
  ASSERT_TRUE(term->WaitForText("in.txt"));
  EXPECT_TRUE(ShowsText(*term, 2, 21, "in.txt", kWhite));
  term->Send(kEnter);
  ASSERT_TRUE(term->WaitFor([&] { return term->CursorRow() == 3 && term->CursorCol() == 21; }));
  term->Send(std::string("out.pps") + kEnter);
  EXPECT_EQ(term->WaitExit(), 0);
  EXPECT_TRUE(ShowsText(*term, 3, 21, "out.pps", kWhite));
  ExpectRestored(*term);
}

TEST_F(FormTest, AFormOnTheBottomRowScrollsAndTheAnswersStillGoBehindThePrompts) {
  RunOptions options = Lindra(folder_, {"-S"});
  options.prefill.clear();
  for (int i = 0; i < 30; i++) options.prefill += "shell line " + std::to_string(i) + "\r\n";
  options.prefill += "$ lindra -S";  // the cursor stays on the bottom row
  auto term = Start(options);
  ExpectForm(*term, 21);
  EXPECT_EQ(term->RowText(20), "$ lindra -S");
  EXPECT_EQ(term->RowText(19), "shell line 29");
  EXPECT_EQ(term->CursorRow(), 21);
  EXPECT_EQ(term->CursorCol(), 21);
  term->Send(std::string("in.txt") + kEnter + "out.pps" + kEnter);
  EXPECT_EQ(term->WaitExit(), 0);
  EXPECT_TRUE(ShowsText(*term, 17, 21, "in.txt", kWhite));
  EXPECT_TRUE(ShowsText(*term, 18, 21, "out.pps", kWhite));
  ExpectForm(*term, 17);
  EXPECT_EQ(folder_.Read("out.pps"), "Print \"one\"\r\nPrint \"two\"\r\n");
}

TEST_F(FormTest, WithoutAPositionAnswerTheFormStartsOnTheBottomRow) {
  RunOptions options = Lindra(folder_, {"-P"});
  options.answer_cursor_query = false;
  auto term = Start(options);
  ExpectForm(*term, 21);
  // The shell's text moved up with the terminal's scrolling.
  EXPECT_EQ(term->RowText(20), "");
  const std::vector<std::string>& gone = term->Scrollback();
  EXPECT_NE(std::find(gone.begin(), gone.end(), "$ lindra"), gone.end());
  term->Send(kEnter);
  EXPECT_EQ(term->WaitExit(), 1);
  ExpectRestored(*term);
}

// A terminal (or the line to it) may send the answer to the position query
// in pieces, with a pause longer than the one that ends a key's sequence.
// It is still taken whole: its rest never becomes keys ("1R" in the name).
TEST_F(FormTest, APositionAnswerInPiecesIsTakenWhole) {
  RunOptions options = Lindra(folder_, {"-SL"});
  options.answer_cursor_query = false;
  PtyTerminal term(options);
  ASSERT_TRUE(term.WaitFor([&] { return term.Output().find("\x1b[6n") != std::string::npos; }));
  term.Send("\x1b[2;");
  usleep(90 * 1000);  // past the 50 ms of a key's sequence, within the 200 ms wait
  term.Send("1R");
  ASSERT_TRUE(WaitForForm(term)) << term.ScreenText();
  ExpectForm(term, 2);
  term.Send(std::string("in.txt") + kEnter + "out.pps" + kEnter);
  EXPECT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(term.RowText(2), "┌─■ File To Convert.:in.txt");
  EXPECT_EQ(folder_.Read("out.pps"), "Println \"one\"\r\nPrintln \"two\"\r\n");
}

// Row numbers go to 255: a taller terminal shows the screen on its bottom
// 255 rows, and the form still starts right below the shell's text, which
// stays as it was.
TEST_F(FormTest, ATerminalTallerThan255RowsGetsTheFormBelowTheShellsText) {
  RunOptions options = Lindra(folder_, {"-SL"});
  options.rows = 300;
  options.prefill.clear();
  for (int i = 0; i < 280; i++) options.prefill += "shell " + std::to_string(i) + "\r\n";
  options.prefill += kShellPrefill;
  auto term = Start(options);
  ExpectForm(*term, 282);
  EXPECT_EQ(term->RowText(279), "shell 279");
  EXPECT_EQ(term->RowText(280), "$ lindra");
  EXPECT_EQ(term->RowText(281), "");
  term->Send(std::string("in.txt") + kEnter + "out.pps" + kEnter);
  EXPECT_EQ(term->WaitExit(), 0);
  EXPECT_TRUE(ShowsText(*term, 282, 21, "in.txt", kWhite));
  EXPECT_TRUE(ShowsText(*term, 283, 21, "out.pps", kWhite));
  ExpectForm(*term, 282);
  EXPECT_EQ(term->RowText(279), "shell 279");
  EXPECT_EQ(folder_.Read("out.pps"), "Println \"one\"\r\nPrintln \"two\"\r\n");
  ExpectRestored(*term);
}

TEST_F(FormTest, ALongFirstAnswerWrapsOverTheSecondPrompt) {
  std::string name(60, 'n');
  folder_.Write(name, "x\r\n");
  auto term = Start();
  term->Send(name + kEnter);
  ASSERT_TRUE(term->WaitFor([&] { return term->CursorRow() == 3 && term->CursorCol() == 21; }));
  EXPECT_TRUE(ShowsText(*term, 2, 21, std::string(59, 'n'), kWhite));
  EXPECT_TRUE(ShowsText(*term, 3, 0, "n", kWhite));  // over the start of the second prompt
  EXPECT_TRUE(ShowsText(*term, 3, 1, "┬■", kDarkGrey));
  term->Send(std::string("out.pps") + kEnter);
  EXPECT_EQ(term->WaitExit(), 0);
  EXPECT_TRUE(ShowsText(*term, 3, 21, "out.pps", kWhite));
  EXPECT_EQ(folder_.Read("out.pps"), "Println \"x\"\r\n");
}

// The shell's prompt comes below the form, never on its second row.
TEST_F(FormTest, EnterAtTheFirstPromptEndsWithOneAndOpensNothing) {
  auto term = Start();
  term->Send(kEnter);
  EXPECT_EQ(term->WaitExit(), 1);
  ExpectForm(*term, 2);
  EXPECT_EQ(term->CursorRow(), 5);
  EXPECT_EQ(term->CursorCol(), 0);
  ExpectRestored(*term);
}

struct OpenFailure {
  const char* name;
  const char* input;  // the first answer
  int code;
  const char* err;  // the line on standard error
};

void PrintTo(const OpenFailure& c, std::ostream* os) { *os << c.name; }

class OpenFailureTest : public FormTest, public ::testing::WithParamInterface<OpenFailure> {};

// The form stays as it stands and no output is asked for, but the exit code
// and the reason say that nothing was converted.
TEST_P(OpenFailureTest, EndsWithTheErrorNumberWithoutAskingForTheOutput) {
  const OpenFailure& c = GetParam();
  ASSERT_EQ(mkdir(folder_.Path("folder").c_str(), 0755), 0);
  RunOptions options = Lindra(folder_, {"-SL"});
  options.stderr_to_pipe = true;
  auto term = Start(options);
  term->Send(std::string(c.input) + kEnter + "out.pps" + kEnter);
  EXPECT_EQ(term->WaitExit(), c.code);
  EXPECT_EQ(term->Stderr(), c.err);
  EXPECT_TRUE(ShowsText(*term, 2, 21, c.input, kWhite));
  EXPECT_EQ(term->RowText(3), "└┬■ OutPut File.....:");
  EXPECT_EQ(term->CursorRow(), 5);
  EXPECT_EQ(term->CursorCol(), 0);
  EXPECT_FALSE(folder_.Exists("out.pps"));
  EXPECT_EQ(term->Output().find("Runtime error"), std::string::npos);
  ExpectRestored(*term);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, OpenFailureTest,
    ::testing::Values(OpenFailure{"missing_file", "nosuch.txt", 2,
                                  "lindra: nosuch.txt: No such file or directory\n"},
                      OpenFailure{"missing_folder", "nodir/in.txt", 3,
                                  "lindra: nodir/in.txt: No such file or directory\n"},
                      OpenFailure{"a_directory", "folder", 5, "lindra: folder: Is a directory\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// With standard error on the terminal too, the reason stands below the
// form, which stays whole.
TEST_F(FormTest, AMissingInputIsExplainedOnTheTerminal) {
  auto term = Start();
  term->Send(std::string("nosuch.txt") + kEnter);
  EXPECT_EQ(term->WaitExit(), 2);
  ExpectForm(*term, 2);
  EXPECT_TRUE(ShowsText(*term, 2, 21, "nosuch.txt", kWhite));
  EXPECT_EQ(term->RowText(5), "lindra: nosuch.txt: No such file or directory");
  EXPECT_EQ(term->CursorRow(), 6);
  EXPECT_EQ(term->CursorCol(), 0);
  ExpectRestored(*term);
}

TEST_F(FormTest, EnterAtTheSecondPromptEndsWithOneAndCreatesNothing) {
  auto term = Start();
  term->Send(std::string("in.txt") + kEnter + kEnter);
  EXPECT_EQ(term->WaitExit(), 1);
  EXPECT_EQ(folder_.Read("in.txt"), "one\r\ntwo\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()),
                          std::filesystem::directory_iterator()),
            1);
  ExpectRestored(*term);
}

struct CreateFailure {
  const char* name;
  const char* output;  // the second answer; "in.txt" and the links name the input
  int code;
  const char* reason;
};

class CreateFailureTest : public FormTest, public ::testing::WithParamInterface<CreateFailure> {};

TEST_P(CreateFailureTest, EndsWithTheRunTimeErrorAndLeavesTheInputAlone) {
  const CreateFailure& c = GetParam();
  ASSERT_EQ(symlink("in.txt", folder_.Path("soft.txt").c_str()), 0);
  ASSERT_EQ(link(folder_.Path("in.txt").c_str(), folder_.Path("hard.txt").c_str()), 0);
  RunOptions options = Lindra(folder_, {"-SL"});
  options.stderr_to_pipe = true;
  auto term = Start(options);
  term->Send(std::string("in.txt") + kEnter + c.output + kEnter);
  EXPECT_EQ(term->WaitExit(), c.code);
  char report[40];
  snprintf(report, sizeof report, "Runtime error %03d at ", c.code);
  EXPECT_NE(term->ScreenText().find(report), std::string::npos) << term->ScreenText();
  EXPECT_NE(term->Stderr().find(std::string("lindra: ") + c.output + ": "), std::string::npos)
      << term->Stderr();
  EXPECT_NE(term->Stderr().find(c.reason), std::string::npos) << term->Stderr();
  EXPECT_EQ(folder_.Read("in.txt"), "one\r\ntwo\r\n");
  ExpectRestored(*term);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, CreateFailureTest,
    ::testing::Values(
        CreateFailure{"missing_directory", "nodir/out.pps", 3, "No such file"},
        CreateFailure{"the_input_itself", "in.txt", 5, "the output is the input file"},
        CreateFailure{"the_input_by_symlink", "soft.txt", 5, "the output is the input file"},
        CreateFailure{"the_input_by_hard_link", "hard.txt", 5, "the output is the input file"},
        CreateFailure{"a_directory", ".", 5, ""},
        CreateFailure{"a_full_disk", "/dev/full", 101, "No space left"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, CtrlCAtAPromptShowsCaretCAndEndsWith255) {
  auto term = Start();
  term->Send("in.t");
  ASSERT_TRUE(term->WaitForText("in.t"));
  term->Send("\x03");
  EXPECT_EQ(term->WaitExit(), 255);
  EXPECT_TRUE(ShowsText(*term, 2, 21, "in.t^C", kWhite));
  // The shell's prompt comes below the form, which stays whole.
  ExpectForm(*term, 2);
  EXPECT_EQ(term->CursorRow(), 5);
  EXPECT_EQ(term->CursorCol(), 0);
  EXPECT_FALSE(folder_.Exists("out.pps"));
  ExpectRestored(*term);
}

TEST_F(FormTest, SigtermAndSighupAtAPromptEndAtOnceWith255) {
  for (int sig : {SIGTERM, SIGHUP}) {
    auto term = Start();
    term->Send("in");
    ASSERT_TRUE(term->WaitFor([&] { return term->CursorCol() == 23; }));
    term->Signal(sig);
    EXPECT_EQ(term->WaitExit(), 255) << sig;
    ExpectRestored(*term);
  }
}

TEST_F(FormTest, EditingKeysWorkAtThePrompt) {
  folder_.Write("ab.txt", "z\r\n");
  auto term = Start();
  // Backspace, Esc (clears all), the arrows (ignored), Ctrl-F (brings back).
  term->Send("xyz\x7f\x7f");
  ASSERT_TRUE(term->WaitFor([&] { return term->CursorCol() == 22; }));
  // Esc alone: a key right behind it would make it Alt with that key.
  term->Send("\x1b");
  ASSERT_TRUE(term->WaitFor([&] { return term->CursorCol() == 21; }));
  term->Send("ab.txt\x1b[D\x1b[A" + std::string(kEnter));
  ASSERT_TRUE(term->WaitFor([&] { return term->CursorRow() == 3; }));
  term->Send(std::string("\x06") + kEnter);  // the first answer again: the input
  EXPECT_EQ(term->WaitExit(), 5);
  EXPECT_TRUE(ShowsText(*term, 3, 21, "ab.txt", kWhite));
  EXPECT_EQ(folder_.Read("ab.txt"), "z\r\n");
}

// Keys typed before the program takes the terminal come in the shell's
// modes, which made each Enter an LF: those are Enter, so both answers typed
// ahead during a `sleep 1; lindra -SL` are taken.
TEST_F(FormTest, AnswersTypedAheadInTheShellsModesKeepTheirEnter) {
  RunOptions options = Lindra(folder_, {"-SL"});
  std::string command = "sleep 0.5; exec";
  for (const std::string& word : LindraCommand({"-SL"})) command += " '" + word + "'";
  options.program = "/bin/sh";
  options.args = {"-c", command};
  PtyTerminal term(options);
  term.Send(std::string("in.txt") + kEnter + "o.pps" + kEnter);
  EXPECT_EQ(term.WaitExit(), 0) << term.ScreenText();
  EXPECT_EQ(folder_.Read("o.pps"), "Println \"one\"\r\nPrintln \"two\"\r\n");
  ExpectRestored(term);
}

// Alt with a letter comes from the terminal as Esc and the letter at once.
// It is the PC's Alt key, which the line editor ignores: the answer typed so
// far stays, where an Esc would have erased it.
TEST_F(FormTest, AltWithALetterLeavesTheAnswerAsItIs) {
  folder_.Write("in.txt", "one\r\n");
  auto term = std::make_unique<PtyTerminal>(Lindra(folder_, {"-SL"}));
  ASSERT_TRUE(WaitForForm(*term)) << term->ScreenText();
  term->Send("in.tx");
  ASSERT_TRUE(term->WaitFor([&] { return term->CursorCol() == 26; }));
  term->Send("\x1bx");
  term->Send(std::string("t") + kEnter);
  ASSERT_TRUE(term->WaitFor([&] { return term->CursorRow() == 3; })) << term->ScreenText();
  EXPECT_TRUE(ShowsText(*term, 2, 21, "in.txt", kWhite)) << term->ScreenText();
  term->Send(std::string("out.pps") + kEnter);
  EXPECT_EQ(term->WaitExit(), 0);
  EXPECT_EQ(folder_.Read("out.pps"), "Println \"one\"\r\n");
}

// A typed character is a character: one that the program cannot store as
// typed (no code page 437 form, the glyph of a control code, bytes that are
// no UTF-8) is not taken and not echoed, and the bell sounds.  The name is
// then still being typed (♪ does not end it, ← does not clear it), and the
// file that it used to reach is left alone.
TEST_F(FormTest, AKeyThatCannotBeStoredAsTypedIsRefusedWithTheBell) {
  struct Case {
    std::string typed, echoed, reached_before;
  };
  const Case cases[] = {
      {"report€.txt", "report.txt", "report.txt"},
      {"song♪.txt", "song.txt", "song"},
      {"ab←cd.txt", "abcd.txt", "cd.txt"},
      {"new\xe9.txt", "new.txt", "newΘ.txt"},
      {"abc◘d", "abcd", "abd"},
      {"x☺y♦♠‼", "xy", "y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Folder folder;
    folder.Write("in.txt", "one\r\n");
    folder.Write(c.reached_before, "keep me\r\n");
    auto term = std::make_unique<PtyTerminal>(Lindra(folder, {"-SL"}));
    ASSERT_TRUE(WaitForForm(*term)) << term->ScreenText();
    term->Send(std::string("in.txt") + kEnter);
    ASSERT_TRUE(term->WaitFor([&] { return term->CursorRow() == 3 && term->CursorCol() == 21; }));
    TypeKeyByKey(*term, c.typed);
    const int end_col = 21 + static_cast<int>(c.echoed.size());
    ASSERT_TRUE(term->WaitFor([&] {
      return term->CursorCol() == end_col && term->Output().find('\a') != std::string::npos;
    })) << term->ScreenText();
    EXPECT_EQ(term->RowText(3), "└┬■ OutPut File.....:" + c.echoed);
    EXPECT_FALSE(term->Exited());
    term->Send(std::string("\x01") + "out.pps" + kEnter);  // Ctrl-A erases the answer
    EXPECT_EQ(term->WaitExit(), 0);
    EXPECT_EQ(folder.Read("out.pps"), "Println \"one\"\r\n");
    EXPECT_EQ(folder.Read(c.reached_before), "keep me\r\n");
    ExpectRestored(*term);
  }
}

// A paste is a burst of keys.  When one of them is refused (a character
// that cannot be stored as typed, or one more than the line holds), the bell
// sounds and the keys that came with it are dropped, its Enter too: the name
// is not ended, the file that it used to reach is left alone, and the user
// finishes the answer.
TEST_F(FormTest, APasteWithARefusedKeyEndsNoName) {
  struct Case {
    std::string pasted, echoed, reached_before;
  };
  const std::string a126(126, 'a');
  const Case cases[] = {
      {"report€.txt\r", "report", "report.txt"},
      {"report€.txt\rmore.txt\r", "report", "report.txt"},
      {"new\xe9.txt\r", "new", "newΘ.txt"},
      {a126 + ".bak\r", a126, a126},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pasted);
    Folder folder;
    folder.Write("in.txt", "one\r\n");
    folder.Write(c.reached_before, "keep me\r\n");
    auto term = std::make_unique<PtyTerminal>(Lindra(folder, {"-SL"}));
    ASSERT_TRUE(WaitForForm(*term)) << term->ScreenText();
    term->Send(std::string("in.txt") + kEnter);
    ASSERT_TRUE(term->WaitFor([&] { return term->CursorRow() == 3 && term->CursorCol() == 21; }));
    term->Send(c.pasted);
    const int end = 21 + static_cast<int>(c.echoed.size());
    ASSERT_TRUE(term->WaitFor([&] {
      return term->CursorRow() == 3 + end / 80 && term->CursorCol() == end % 80 &&
             term->Output().find('\a') != std::string::npos;
    })) << term->ScreenText();
    // The rest of the paste is not typed later either.
    EXPECT_FALSE(term->WaitFor([&] { return term->Exited(); }, 300));
    EXPECT_EQ(term->CursorCol(), end % 80);
    EXPECT_EQ(folder.Read(c.reached_before), "keep me\r\n");
    term->Send(std::string("\x01") + "out.pps" + kEnter);  // Ctrl-A erases the answer
    EXPECT_EQ(term->WaitExit(), 0);
    EXPECT_EQ(folder.Read("out.pps"), "Println \"one\"\r\n");
    EXPECT_EQ(folder.Read(c.reached_before), "keep me\r\n");
    ExpectRestored(*term);
  }
}

}  // namespace
}  // namespace e2e
