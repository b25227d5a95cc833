// Signals from outside at a prompt and during a run: a stop and a continue
// under a shell with job control, every signal that ends the program, and
// Ctrl-C where the program could not otherwise be stopped.  Each compares
// the terminal's modes, cursor and colours with what the program found.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "lindra_session.h"

namespace e2e {
namespace {

using namespace cga;

::testing::AssertionResult ModesAsFound(const PtyTerminal& term, const termios& now) {
  if (SameModes(term.ModesBefore(), now)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "before: " << ModesToString(term.ModesBefore()) << "\nnow:    " << ModesToString(now);
}

// The state letter of a process in /proc (T: stopped), or 0 when it is gone.
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const size_t paren = line.rfind(')');
  return paren == std::string::npos || paren + 2 >= line.size() ? 0 : line[paren + 2];
}

// The one child of a process: the program that a shell runs.
pid_t OnlyChild(pid_t parent) {
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) +
                         "/children");
  pid_t child = -1;
  children >> child;
  return child;
}

// Whether pid runs the built program (and not a subshell of the shell).
bool IsProgram(pid_t pid) {
  if (pid <= 0) return false;
  std::error_code error;
  return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) ==
         std::filesystem::path(LINDRA_BINARY);
}

bool WaitUntil(const std::function<bool()>& pred, PtyTerminal& term) {
  return term.WaitFor(pred, 10000);
}

// The program run by a shell with job control, as at an interactive prompt:
// the shell puts it in a process group of its own at the front of the
// terminal and takes the terminal back when it stops.  After the stop the
// shell waits until the test writes a line to the FIFO "go", puts its own
// modes back as an interactive shell does after a stop (which matters after
// SIGSTOP, where the program had no say), then brings the program back
// with fg.
class JobControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("in.txt", "one\r\ntwo\r\n");
    ASSERT_EQ(mkfifo(folder_.Path("go").c_str(), 0600), 0);
  }

  // With background, the program is started with & instead, and brought to
  // the front once the test writes to "go".
  // With prefill, the shell's text fills the terminal, and the form is on
  // its bottom rows.
  std::unique_ptr<PtyTerminal> StartUnderShell(bool background = false,
                                               const std::string& prefill = kShellPrefill) {
    RunOptions options;
    options.program = "/bin/bash";
    options.cwd = folder_.Path();
    options.prefill = prefill;
    const std::string program = std::string("'") + LINDRA_BINARY + "' -SL";
    options.args = {"--norc", "--noprofile", "-c",
                    "set -m; shell=$(stty -g); " +
                        (background ? program + " & " : program + "; echo \"stopped $?\"; ") +
                        "read line < go; stty \"$shell\"; fg; echo \"status $?\"; read line < go"};
    auto term = std::make_unique<PtyTerminal>(options);
    if (!background) {
      EXPECT_TRUE(WaitForForm(*term)) << term->ScreenText();
    }
    EXPECT_TRUE(WaitUntil([&] { return IsProgram(program_ = OnlyChild(term->Pid())); }, *term));
    return term;
  }

  // Stops the program with sig and checks the terminal while it is stopped:
  // the modes, the cursor and the colours as the program found them, and the
  // cursor below the form, where the shell's message went.
  void StopAndCheck(PtyTerminal& term, int sig) {
    ASSERT_EQ(kill(program_, sig), 0);
    ASSERT_TRUE(
        WaitUntil([&] { return term.ScreenText().find("stopped 1") != std::string::npos; }, term))
        << term.ScreenText();
    EXPECT_EQ(ProcessState(program_), 'T');
    EXPECT_TRUE(ModesAsFound(term, term.ModesNow()));
    EXPECT_TRUE(term.CursorVisible());
  }

  void Continue() {
    const int fd = open(folder_.Path("go").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "\n", 1), 1);
    close(fd);
  }

  void Finish(PtyTerminal& term) {
    ASSERT_TRUE(
        WaitUntil([&] { return term.ScreenText().find("status 0") != std::string::npos; }, term))
        << term.ScreenText();
    EXPECT_TRUE(ModesAsFound(term, term.ModesNow()));
    Continue();
    EXPECT_EQ(term.WaitExit(), 0);
  }

  Folder folder_;
  pid_t program_ = -1;
};

// The shell's "stopped 148" (128 + SIGTSTP) shows that the stop happened;
// "stopped 1" is its start.
class StopSignalTest : public JobControlTest, public ::testing::WithParamInterface<int> {};

TEST_P(StopSignalTest, StopAndContinueAtAPromptGiveTheTerminalBackAndTakeItAgain) {
  {
    auto term = StartUnderShell();
    term->Send("in.t");
    ASSERT_TRUE(term->WaitForText("in.t"));
    ASSERT_TRUE(term->BracketedPaste());
    StopAndCheck(*term, GetParam());
    EXPECT_FALSE(term->BracketedPaste());  // the shell gets no brackets
    // The form stays; the shell's messages go below it.
    EXPECT_EQ(term->RowText(4), " ├───────────────────────────-----····");
    EXPECT_GT(term->CursorRow(), 5) << term->ScreenText();
    Continue();
    // Drawn again, raw mode again: the name is finished as if nothing had
    // happened.
    ASSERT_TRUE(WaitUntil([&] { return term->CursorRow() == 2 && term->CursorCol() == 25; }, *term))
        << term->ScreenText();
    EXPECT_EQ(term->RowText(2), "┌─■ File To Convert.:in.t");
    EXPECT_EQ(term->RowText(5), "");
    EXPECT_TRUE(term->BracketedPaste());
    term->Send(std::string("xt") + kEnter);
    ASSERT_TRUE(WaitUntil([&] { return term->CursorRow() == 3; }, *term));
    term->Send(std::string("out.pps") + kEnter);
    Finish(*term);
    EXPECT_EQ(folder_.Read("out.pps"), "Println \"one\"\r\nPrintln \"two\"\r\n");
    EXPECT_EQ(term->RowText(3), "└┬■ OutPut File.....:out.pps");
    EXPECT_FALSE(term->BracketedPaste());
  }
}

INSTANTIATE_TEST_SUITE_P(Stops, StopSignalTest, ::testing::Values(SIGTSTP, SIGTTIN, SIGTTOU),
                         [](const auto& info) { return std::to_string(info.param); });

// A terminal that rewraps its rows when it narrows (tmux) keeps the form in
// place only while its rows are no longer than the text they show, as the
// first draw leaves them.  The form drawn again after a stop used to fill
// each of its rows to the screen's width with blanks in colour: a resize to
// 60 columns then broke every row in two, and the keys and the end of the
// run were drawn over other rows.
TEST_F(JobControlTest, AResizeAfterAStopFindsTheFormAsTheFirstDrawLeftIt) {
  auto term = StartUnderShell();
  term->Send("in.t");
  ASSERT_TRUE(term->WaitForText("in.t"));
  std::vector<int> lengths;
  for (int row = 0; row < 25; row++) lengths.push_back(term->RowLength(row));
  StopAndCheck(*term, SIGTSTP);
  Continue();
  ASSERT_TRUE(WaitUntil([&] { return term->CursorRow() == 2 && term->CursorCol() == 25; }, *term))
      << term->ScreenText();
  for (int row = 0; row < 25; row++) {
    EXPECT_EQ(term->RowLength(row), lengths[row]) << "row " << row << "\n" << term->ScreenText();
  }
  term->Resize(60, 20);
  term->Send(std::string("xt") + kEnter + "out.pps" + kEnter);
  Finish(*term);
  EXPECT_EQ(folder_.Read("out.pps"), "Println \"one\"\r\nPrintln \"two\"\r\n");
  EXPECT_EQ(term->RowText(2), "┌─■ File To Convert.:in.txt");
  EXPECT_EQ(term->RowText(3), "└┬■ OutPut File.....:out.pps");
  EXPECT_EQ(term->RowText(4), " ├───────────────────────────-----····");
  EXPECT_EQ(term->RowText(6), " ├─■ Lines Converted : 2");
}

// Ctrl-Z typed is the key 1Ah, which the line editor ignores: it neither
// stops the program nor goes into the name.
TEST_F(JobControlTest, CtrlZTypedIsAKeyTheLineEditorIgnores) {
  auto term = StartUnderShell();
  term->Send(std::string("in\x1a.txt") + kEnter + "out.pps" + kEnter);
  ASSERT_TRUE(
      WaitUntil([&] { return term->ScreenText().find("stopped 0") != std::string::npos; }, *term))
      << term->ScreenText();
  EXPECT_EQ(term->RowText(2), "┌─■ File To Convert.:in.txt");
  EXPECT_EQ(folder_.Read("out.pps"), "Println \"one\"\r\nPrintln \"two\"\r\n");
  Continue();
  ASSERT_TRUE(
      WaitUntil([&] { return term->ScreenText().find("status 1") != std::string::npos; }, *term))
      << term->ScreenText();  // fg found no job
  Continue();
  EXPECT_EQ(term->WaitExit(), 0);
}

// On the bottom rows, the form moves up with the shell's messages while the
// program is stopped; drawn again, it is seen once, where it was, and the
// terminal holds no copy of it that moved up.
TEST_F(JobControlTest, StopAndContinueWhereTheShellScrollsTheForm) {
  std::string prefill;
  for (int i = 0; i < 30; i++) prefill += "shell " + std::to_string(i) + "\r\n";
  auto term = StartUnderShell(false, prefill + kShellPrefill);
  term->Send("in.t");
  ASSERT_TRUE(term->WaitForText("in.t"));
  ASSERT_EQ(term->CursorRow(), 21);
  StopAndCheck(*term, SIGTSTP);
  Continue();
  ASSERT_TRUE(WaitUntil([&] { return term->CursorRow() == 21 && term->CursorCol() == 25; }, *term))
      << term->ScreenText();
  ASSERT_TRUE(WaitUntil([&] { return term->RowText(21) == "┌─■ File To Convert.:in.t"; }, *term))
      << term->ScreenText();
  const std::string screen = term->ScreenText();
  EXPECT_EQ(screen.find("File To Convert"), screen.rfind("File To Convert")) << screen;
  EXPECT_EQ(screen.find("OutPut File"), screen.rfind("OutPut File")) << screen;
  term->Send(std::string("xt") + kEnter + "out.pps" + kEnter);
  Finish(*term);
  EXPECT_EQ(folder_.Read("out.pps"), "Println \"one\"\r\nPrintln \"two\"\r\n");
}

// SIGSTOP cannot be caught: the shell gives the terminal its own modes
// back, and the program takes it again on the continue.
TEST_F(JobControlTest, ContinueAfterSigstopTakesTheTerminalAgain) {
  auto term = StartUnderShell();
  term->Send("in.t");
  ASSERT_TRUE(term->WaitForText("in.t"));
  ASSERT_EQ(kill(program_, SIGSTOP), 0);
  ASSERT_TRUE(
      WaitUntil([&] { return term->ScreenText().find("stopped 1") != std::string::npos; }, *term));
  Continue();
  ASSERT_TRUE(WaitUntil([&] { return term->CursorRow() == 2 && term->CursorCol() == 25; }, *term))
      << term->ScreenText();
  term->Send(std::string("xt") + kEnter + "out.pps" + kEnter);
  Finish(*term);
  EXPECT_EQ(folder_.Read("out.pps"), "Println \"one\"\r\nPrintln \"two\"\r\n");
}

// Mid-run: the cursor, hidden during the run, is shown while the program is
// stopped and hidden again after; the output is complete.
TEST_F(JobControlTest, StopAndContinueDuringARun) {
  ASSERT_EQ(mkfifo(folder_.Path("in.fifo").c_str(), 0600), 0);
  auto term = StartUnderShell();
  term->Send(std::string("in.fifo") + kEnter + "out.pps" + kEnter);
  const int writer = open(folder_.Path("in.fifo").c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "first\r\n", 7), 7);
  ASSERT_TRUE(term->WaitForText("Working")) << term->ScreenText();
  ASSERT_TRUE(WaitUntil([&] { return !term->CursorVisible(); }, *term));
  StopAndCheck(*term, SIGTSTP);
  Continue();
  ASSERT_TRUE(WaitUntil([&] { return !term->CursorVisible(); }, *term));
  EXPECT_TRUE(ShowsText(*term, 5, 0, " ├─■", kDarkGrey));
  ASSERT_EQ(write(writer, "second\r\n", 8), 8);
  close(writer);
  Finish(*term);
  EXPECT_EQ(folder_.Read("out.pps"), "Println \"first\"\r\nPrintln \"second\"\r\n");
  EXPECT_TRUE(term->CursorVisible());
}

// Started in the background, the program stops when it would take the
// terminal, and takes it once it is brought to the front: it used to go on
// in the shell's modes, with the terminal's answer echoed and no form.
TEST_F(JobControlTest, StartedInTheBackgroundTakesTheTerminalWhenBroughtToTheFront) {
  auto term = StartUnderShell(true);
  ASSERT_TRUE(WaitUntil([&] { return ProcessState(program_) == 'T'; }, *term));
  EXPECT_TRUE(ModesAsFound(*term, term->ModesNow()));
  Continue();
  ASSERT_TRUE(WaitForForm(*term)) << term->ScreenText();
  term->Send(std::string("in.txt") + kEnter + "out.pps" + kEnter);
  Finish(*term);
  EXPECT_EQ(folder_.Read("out.pps"), "Println \"one\"\r\nPrintln \"two\"\r\n");
}

// An open that waits for the other end of a FIFO: drawn again as soon as
// the program is continued, not only once the open returns.
TEST_F(JobControlTest, StopAndContinueDuringAnOpenThatWaits) {
  ASSERT_EQ(mkfifo(folder_.Path("in.fifo").c_str(), 0600), 0);
  auto term = StartUnderShell();
  term->Send(std::string("in.fifo") + kEnter);
  ASSERT_TRUE(WaitUntil([&] { return term->CursorRow() == 3; }, *term)) << term->ScreenText();
  usleep(50 * 1000);  // into the open
  StopAndCheck(*term, SIGTSTP);
  Continue();
  ASSERT_TRUE(
      WaitUntil([&] { return term->ScreenText().find("stopped") == std::string::npos; }, *term))
      << term->ScreenText();
  const int writer = open(folder_.Path("in.fifo").c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "first\r\n", 7), 7);
  close(writer);
  term->Send(std::string("out.pps") + kEnter);
  Finish(*term);
  EXPECT_EQ(folder_.Read("out.pps"), "Println \"first\"\r\n");
}

struct EndingCase {
  int sig;
  int code;  // the exit code the parent sees: 128 + the signal, or 255
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << strsignal(c.sig); }

class EndingSignalTest : public ::testing::TestWithParam<EndingCase> {};

// The terminal is as the program found it: modes, cursor shown, colours
// reset (the last rendition sent is the reset), and the cursor at column 0
// below the form, where the shell's prompt then goes.
// At a prompt, and during a run, where the cursor is hidden and the rows
// reach one further down.
TEST_P(EndingSignalTest, RestoresTheTerminalAndEndsByTheSignal) {
  for (bool during_run : {false, true}) {
    SCOPED_TRACE(during_run ? "during a run" : "at a prompt");
    Folder folder;
    ASSERT_EQ(mkfifo(folder.Path("in.fifo").c_str(), 0600), 0);
    auto term = std::make_unique<PtyTerminal>(Lindra(folder, {"-SL"}));
    ASSERT_TRUE(WaitForForm(*term)) << term->ScreenText();
    int writer = -1;
    if (during_run) {
      term->Send(std::string("in.fifo") + kEnter + "out.pps" + kEnter);
      writer = open(folder.Path("in.fifo").c_str(), O_WRONLY);
      ASSERT_GE(writer, 0);
      ASSERT_TRUE(term->WaitForText("Working")) << term->ScreenText();
      ASSERT_TRUE(term->WaitFor([&] { return !term->CursorVisible(); }));
    } else {
      term->Send("in");
      ASSERT_TRUE(term->WaitFor([&] { return term->CursorCol() == 23; }));
    }
    term->Signal(GetParam().sig);
    EXPECT_EQ(term->WaitExit(), GetParam().code);
    if (writer >= 0) close(writer);
    EXPECT_TRUE(ModesAsFound(*term, term->ModesAfter()));
    EXPECT_TRUE(term->CursorVisible());
    const std::string& out = term->Output();
    const size_t reset = out.rfind("\x1b[0m");
    ASSERT_NE(reset, std::string::npos);
    EXPECT_EQ(out.find("\x1b[0;", reset), std::string::npos) << "a colour after the reset";
    EXPECT_EQ(term->CursorRow(), during_run ? 6 : 5);
    EXPECT_EQ(term->CursorCol(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, EndingSignalTest,
    ::testing::Values(EndingCase{SIGQUIT, 128 + SIGQUIT}, EndingCase{SIGABRT, 128 + SIGABRT},
                      EndingCase{SIGSEGV, 128 + SIGSEGV}, EndingCase{SIGUSR1, 128 + SIGUSR1},
                      EndingCase{SIGUSR2, 128 + SIGUSR2}, EndingCase{SIGALRM, 128 + SIGALRM},
                      EndingCase{SIGPROF, 128 + SIGPROF}, EndingCase{SIGRTMIN, 128 + SIGRTMIN},
                      EndingCase{SIGTERM, 255}, EndingCase{SIGHUP, 255}),
    [](const auto& info) { return std::to_string(info.param.sig); });

// A run whose input never ends, or an open that never returns: the first
// Ctrl-C waits for a console operation that does not come; the second ends
// the program at once with 255, the terminal restored.
TEST(SecondCtrlCTest, EndsARunThatCannotReachTheConsole) {
  for (const char* input : {"/dev/zero", "writerless.fifo"}) {
    SCOPED_TRACE(input);
    Folder folder;
    ASSERT_EQ(mkfifo(folder.Path("writerless.fifo").c_str(), 0600), 0);
    auto term = std::make_unique<PtyTerminal>(Lindra(folder, {"-SL"}));
    ASSERT_TRUE(WaitForForm(*term)) << term->ScreenText();
    term->Send(std::string(input) + kEnter);
    if (std::string(input) == "/dev/zero") {
      ASSERT_TRUE(term->WaitFor([&] { return term->CursorRow() == 3; }));
      term->Send(std::string("out.pps") + kEnter);
      ASSERT_TRUE(term->WaitForText("Working"));
    }
    usleep(100 * 1000);
    term->Send("\x03");
    usleep(200 * 1000);
    EXPECT_FALSE(term->Exited());
    term->Send("\x03");
    EXPECT_EQ(term->WaitExit(), 255);
    EXPECT_TRUE(ModesAsFound(*term, term->ModesAfter()));
    EXPECT_TRUE(term->CursorVisible());
    EXPECT_EQ(term->CursorCol(), 0);
  }
}

// An output that cannot take more fails as a write, at its I/O check, and
// the program ends as after any failing write: the report, the line on
// standard error, the terminal restored.  Neither the size limit (SIGXFSZ)
// nor a reader that went away (SIGPIPE) kills it.
class FailingWriteTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_.Write("in.txt", Lines(100000)); }

  void ExpectReported(PtyTerminal& term, int code, const std::string& line) {
    EXPECT_EQ(term.WaitExit(), code) << term.ScreenText();
    EXPECT_NE(term.ScreenText().find("Runtime error " + std::to_string(code) + " at 0003:"),
              std::string::npos)
        << term.ScreenText();
    EXPECT_EQ(term.Stderr(), "lindra: " + line + "\n");
    EXPECT_TRUE(ModesAsFound(term, term.ModesAfter()));
    EXPECT_TRUE(term.CursorVisible());
  }

  Folder folder_;
};

TEST_F(FailingWriteTest, AWritePastTheFileSizeLimitIsDiskFull) {
  RunOptions options = Lindra(folder_, {"-SL"});
  options.program = "/bin/sh";
  // 64 blocks of 512 bytes (or of 1 KiB, by the shell): far less than the
  // output of 100000 lines.
  options.args = {"-c", std::string("ulimit -f 64 && exec '") + LINDRA_BINARY + "' -SL"};
  options.stderr_to_pipe = true;
  PtyTerminal term(options);
  ASSERT_TRUE(WaitForForm(term)) << term.ScreenText();
  term.Send(std::string("in.txt") + kEnter + "out.pps" + kEnter);
  ExpectReported(term, 101, "out.pps: File too large");
  EXPECT_LE(folder_.Read("out.pps").size(), 64u * 1024);
}

TEST_F(FailingWriteTest, AFifoWhoseReaderWentAwayIsAWriteFault) {
  ASSERT_EQ(mkfifo(folder_.Path("out.fifo").c_str(), 0600), 0);
  RunOptions options = Lindra(folder_, {"-SL"});
  options.stderr_to_pipe = true;
  PtyTerminal term(options);
  ASSERT_TRUE(WaitForForm(term)) << term.ScreenText();
  term.Send(std::string("in.txt") + kEnter + "out.fifo" + kEnter);
  // The reader takes the first bytes and goes away.
  const int reader = open(folder_.Path("out.fifo").c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  char first[16];
  EXPECT_EQ(read(reader, first, sizeof first), static_cast<ssize_t>(sizeof first));
  close(reader);
  ExpectReported(term, 160, "out.fifo: Broken pipe");
}

}  // namespace
}  // namespace e2e
