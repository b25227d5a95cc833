// A person at the terminal while one of the program's streams is redirected:
// the screen on the controlling terminal with the transcript in a file,
// piped keys with the form right below the command, and a dumb terminal
// that gets no escape sequence.
#include <gtest/gtest.h>

#include "lindra_session.h"

namespace e2e {
namespace {

using namespace cga;

const char* kTranscript =
    "┌─■ File To Convert.:in.txt\n"
    "└┬■ OutPut File.....:out.pps\n"
    " ├───────────────────────────-----····\n"
    " ├─■ Working [ ]\n"
    " ├─■ Lines Converted : 2\n"
    " ▀\n"
    " Convert Ascii to Pascal/Pcboard(PPS) / Morvane Release'96\n";

class RedirectedTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_.Write("in.txt", "one\r\ntwo\r\n"); }

  Folder folder_;
};

// lindra -SL > log: the form, the prompts and the echo on the terminal as
// in an interactive run, the transcript in the file at the end.
TEST_F(RedirectedTest, WithOutputInAFileTheScreenIsOnTheTerminal) {
  RunOptions options = Lindra(folder_, {"-SL"});
  options.stdout_file = folder_.Path("log");
  PtyTerminal term(options);
  ASSERT_TRUE(WaitForForm(term)) << term.ScreenText();
  EXPECT_EQ(term.RowText(0), "$ lindra");
  EXPECT_TRUE(ShowsText(term, 2, 0, "┌─■", kDarkGrey));
  term.Send("in.txt");
  ASSERT_TRUE(term.WaitForText("in.txt"));
  EXPECT_TRUE(ShowsText(term, 2, 21, "in.txt", kWhite));
  term.Send(std::string(kEnter) + "out.pps" + kEnter);
  EXPECT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(term.RowText(6), " ├─■ Lines Converted : 2");
  EXPECT_EQ(folder_.Read("log"), kTranscript);
  EXPECT_EQ(folder_.Read("out.pps"), "Println \"one\"\r\nPrintln \"two\"\r\n");
  ExpectRestored(term);
}

// lindra -SL > /dev/full: the run is seen on the terminal, and the lost
// transcript is told there and in the exit code.
TEST_F(RedirectedTest, ATranscriptLostOnAFullDiskIsTold) {
  RunOptions options = Lindra(folder_, {"-SL"});
  options.stdout_file = "/dev/full";
  options.stderr_to_pipe = true;
  PtyTerminal term(options);
  ASSERT_TRUE(WaitForForm(term)) << term.ScreenText();
  term.Send(std::string("in.txt") + kEnter + "out.pps" + kEnter);
  EXPECT_EQ(term.WaitExit(), 101);
  EXPECT_EQ(term.RowText(6), " ├─■ Lines Converted : 2");
  EXPECT_EQ(term.Stderr(), "lindra: standard output: No space left on device\n");
  EXPECT_EQ(folder_.Read("out.pps"), "Println \"one\"\r\nPrintln \"two\"\r\n");
}

// printf ... | lindra -SL typed at a prompt: the form starts right below
// the command, where the terminal says its cursor stands, and nothing of
// the terminal's answer is left for the shell.
TEST_F(RedirectedTest, PipedKeysPutTheFormBelowTheCommand) {
  RunOptions options = Lindra(folder_, {"-SL"});
  options.stdin_is_pty = false;
  options.stdin_data = "in.txt\nout.pps\n";
  PtyTerminal term(options);
  EXPECT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(term.RowText(0), "$ lindra");
  EXPECT_EQ(term.RowText(1), "");
  EXPECT_EQ(term.RowText(2), "┌─■ File To Convert.:in.txt");
  EXPECT_EQ(term.RowText(6), " ├─■ Lines Converted : 2");
  EXPECT_EQ(term.CursorRow(), 9);
  EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesAfter()));
}

// A terminal that does not answer leaves the form at the bottom row, as
// before, and its modes as they were.
TEST_F(RedirectedTest, PipedKeysWithATerminalThatDoesNotAnswer) {
  RunOptions options = Lindra(folder_, {"-SL"});
  options.stdin_is_pty = false;
  options.stdin_data = "in.txt\nout.pps\n";
  options.answer_cursor_query = false;
  PtyTerminal term(options);
  EXPECT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(term.RowText(17), "┌─■ File To Convert.:in.txt");
  EXPECT_EQ(term.RowText(23), " Convert Ascii to Pascal/Pcboard(PPS) / Morvane Release'96");
  EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesAfter()));
}

struct DumbCase {
  const char* name;
  bool output_to_file;
};

void PrintTo(const DumbCase& c, std::ostream* os) { *os << c.name; }

class DumbTerminalTest : public RedirectedTest, public ::testing::WithParamInterface<DumbCase> {};

// TERM=dumb: not one escape byte, not even the cursor query, yet each prompt
// and each typed key is seen before the next key: the rows as the
// transcript writes them, as they come.
TEST_P(DumbTerminalTest, GetsPlainTextOnlyAndShowsEachPrompt) {
  RunOptions options = Lindra(folder_, {"-SL"});
  options.env_extra = {"TERM=dumb"};
  if (GetParam().output_to_file) options.stdout_file = folder_.Path("log");
  PtyTerminal term(options);
  ASSERT_TRUE(term.WaitFor([&] { return term.RowText(1) == "┌─■ File To Convert.:"; }))
      << term.ScreenText();
  term.Send("in.tz");
  ASSERT_TRUE(term.WaitFor([&] { return term.RowText(1) == "┌─■ File To Convert.:in.tz"; }))
      << term.ScreenText();
  term.Send("\x7fxt");  // Backspace takes the z back
  ASSERT_TRUE(term.WaitFor([&] { return term.RowText(1) == "┌─■ File To Convert.:in.txt"; }))
      << term.ScreenText();
  term.Send(kEnter);
  ASSERT_TRUE(term.WaitFor([&] { return term.RowText(2) == "└┬■ OutPut File.....:"; }))
      << term.ScreenText();
  term.Send(std::string("out.pps") + kEnter);
  EXPECT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(term.Output().find('\x1b'), std::string::npos) << term.Output();
  std::string shown = "$ lindra\n" + std::string(kTranscript);
  EXPECT_EQ(term.ScreenText().substr(0, shown.size()), shown) << term.ScreenText();
  if (GetParam().output_to_file) {
    EXPECT_EQ(folder_.Read("log"), kTranscript);
  }
  EXPECT_EQ(folder_.Read("out.pps"), "Println \"one\"\r\nPrintln \"two\"\r\n");
  EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesAfter()));
}

INSTANTIATE_TEST_SUITE_P(Outputs, DumbTerminalTest,
                         ::testing::Values(DumbCase{"at_the_terminal", false},
                                           DumbCase{"into_a_file", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The usage screen on a dumb terminal: its rows as text.
TEST_F(RedirectedTest, TheUsageScreenOnADumbTerminalIsPlainText) {
  RunOptions options = Lindra(folder_, {});
  options.env_extra = {"TERM=dumb"};
  PtyTerminal term(options);
  EXPECT_EQ(term.WaitExit(), 1);
  EXPECT_EQ(term.Output().find('\x1b'), std::string::npos) << term.Output();
  EXPECT_NE(term.ScreenText().find("\n  Usage: lindra.exe  -Options\n"), std::string::npos)
      << term.ScreenText();
}

}  // namespace
}  // namespace e2e
