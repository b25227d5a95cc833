// The terminal as one of the program's own streams: the output named after
// the terminal that shows the form is refused, as any other stream of the
// program is; the terminal as the input gives each line as it is typed.
#include <gtest/gtest.h>

#include "lindra_session.h"

namespace e2e {
namespace {

struct TerminalCase {
  const char* name;
  bool output_to_log;  // lindra -SL > log
  const char* output;  // the name typed for the output
  const char* stream;  // the stream the standard-error line names
};

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

class TerminalStreamTest : public ::testing::TestWithParam<TerminalCase> {};

// Today the converted lines are written into the form on the terminal (or,
// for the log, emptied and then overwritten by the transcript).
TEST_P(TerminalStreamTest, IsRefusedWithFive) {
  const TerminalCase& c = GetParam();
  Folder folder;
  folder.Write("in.txt", "one\r\ntwo\r\n");
  RunOptions options = Lindra(folder, {"-SL"});
  options.stderr_to_pipe = true;
  if (c.output_to_log) options.stdout_file = folder.Path("log");
  PtyTerminal term(options);
  ASSERT_TRUE(WaitForForm(term)) << term.ScreenText();
  term.Send(std::string("in.txt") + kEnter + c.output + kEnter);
  EXPECT_EQ(term.WaitExit(), 5);
  EXPECT_EQ(term.Stderr(), std::string("lindra: ") + c.output +
                               ": the output is the program's own " + c.stream + "\n");
  EXPECT_EQ(term.ScreenText().find("Println"), std::string::npos) << term.ScreenText();
  if (c.output_to_log) {
    const std::string log = folder.Read("log");
    EXPECT_NE(log.find("\nRuntime error 005 at "), std::string::npos) << log;
    EXPECT_EQ(log.find("Println"), std::string::npos) << log;
  } else {
    EXPECT_NE(term.ScreenText().find("Runtime error 005 at "), std::string::npos)
        << term.ScreenText();
  }
  EXPECT_TRUE(term.CursorVisible());
  EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesAfter()));
}

INSTANTIATE_TEST_SUITE_P(
    Names, TerminalStreamTest,
    ::testing::Values(TerminalCase{"dev_tty", false, "/dev/tty", "standard output"},
                      TerminalCase{"dev_stdout", false, "/dev/stdout", "standard output"},
                      TerminalCase{"dev_stdin", false, "/dev/stdin", "standard output"},
                      TerminalCase{"dev_tty_with_output_in_a_log", true, "/dev/tty",
                                   "standard input"},
                      TerminalCase{"the_log", true, "log", "standard output"}),
    [](const auto& info) { return std::string(info.param.name); });

// /dev/tty as the input: each read gives what has been typed, so the line
// and the Ctrl-Z that ends the input are converted at once.  Today the read
// waits until a whole block of 128 bytes has been typed.
TEST(TerminalInputTest, TheTerminalAsTheInputGivesWhatIsTyped) {
  Folder folder;
  PtyTerminal term(Lindra(folder, {"-SL"}));
  ASSERT_TRUE(WaitForForm(term)) << term.ScreenText();
  term.Send(std::string("/dev/tty") + kEnter + "out.pps" + kEnter);
  ASSERT_TRUE(term.WaitForText("Working")) << term.ScreenText();
  term.Send("typed\r\x1a");
  EXPECT_EQ(term.WaitExit(), 0) << term.ScreenText();
  EXPECT_EQ(folder.Read("out.pps"), "Println \"typed\"\r\n");
  EXPECT_EQ(term.RowText(6), " ├─■ Lines Converted : 1");
  EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesAfter()));
}

}  // namespace
}  // namespace e2e
