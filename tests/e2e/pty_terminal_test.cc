// Checks of the terminal the end-to-end tests run lindra in, made with
// printf and /bin/sh so that a fault in the harness is not taken for one in
// the program.
#include "pty_terminal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {
namespace {

// Runs small commands on a pseudo-terminal and compares the screen, cursor, exit code and terminal
// modes that PtyTerminal reports with values worked out by hand. A test usually gets its
// RunOptions from Printf or Shell, sets fields such as prefill or stdin_data, and then constructs
// a PtyTerminal, which starts the program. It has to wait with WaitExit or WaitForText before it
// reads the screen, as the program runs at its own pace. The table-driven tests take their rows
// from the INSTANTIATE_TEST_SUITE_P lists, where the name field becomes part of the test's name.
// Rows and columns count from 0 in PtyTerminal's calls but from 1 in escape sequences.
RunOptions Printf(const std::string& format) {
  RunOptions options;
  options.program = "/usr/bin/printf";
  options.args = {format};
  return options;
}

// $1, $2 ... of the script are the extra arguments.
RunOptions Shell(const std::string& script, std::vector<std::string> extra = {}) {
  RunOptions options;
  options.program = "/bin/sh";
  // After -c and the script, sh takes the next argument as $0. The word "sh" fills that place so
  // that the extras start at $1.
  options.args = {"-c", script, "sh"};
  options.args.insert(options.args.end(), extra.begin(), extra.end());
  return options;
}

// A directory of its own for each test, as the tests run side by side.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pty_terminal.XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so the pattern has to be a modifiable
    // string and path_ is set only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  // With the empty default name this gives the directory itself, with a trailing slash.
  std::string Path(const std::string& name = "") const { return (path_ / name).string(); }
  // A file that is missing or can't be opened gives an empty string, the same as an empty file.
  std::string Read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path path_;
};

struct CellCase {
  const char* name;
  // GoogleTest finds this by argument-dependent lookup and shows the case by name in its messages,
  // where it would otherwise dump the struct's bytes.
  friend void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }
  const char* format;  // printf format written by the program
  int row, col;
  std::u32string chars;
  int fg, bg;
  // Kept last and defaulted, so that a table row can leave off the attributes it expects to be
  // unset.
  bool bold = false, blink = false, reverse = false;
};

class CellTest : public testing::TestWithParam<CellCase> {};

TEST_P(CellTest, ReadsCharacterAndAttributes) {
  const CellCase& c = GetParam();
  PtyTerminal term(Printf(c.format));
  // Once the program has ended, its whole output is on the screen, so the cell read below can't be
  // caught half drawn.
  ASSERT_EQ(term.WaitExit(), 0) << term.ScreenText();
  PtyTerminal::Cell cell = term.CellAt(c.row, c.col);
  EXPECT_EQ(cell.chars, c.chars);
  EXPECT_EQ(cell.fg, c.fg);
  EXPECT_EQ(cell.bg, c.bg);
  EXPECT_EQ(cell.bold, c.bold);
  EXPECT_EQ(cell.blink, c.blink);
  EXPECT_EQ(cell.reverse, c.reverse);
}

// The doubled backslash leaves \033 as text for the printf program to turn into an escape byte.
// "red" fills columns 0 to 2 of row 0; after the reset, 5;10 counts from 1, so x lands at row 4,
// column 9.
constexpr const char* kRedThenMove = "\\033[31mred\\033[0m\\033[5;10Hx";
using namespace cga;

// Bold is expected as a flag apart from the colour: 1;33 gives kBrown with bold set, while 93
// gives kYellow without it. Palette indexes 8 and 9 name the same colours as the bright codes, and
// any direct colour is expected to read as kDirect. The wide character takes columns 0 and 1, so
// the x after it is looked for at column 2.
INSTANTIATE_TEST_SUITE_P(
    Cells, CellTest,
    testing::Values(
        CellCase{"RedText", kRedThenMove, 0, 0, U"r", kRed, kDefault},
        CellCase{"LastRedCell", kRedThenMove, 0, 2, U"d", kRed, kDefault},
        CellCase{"ResetAfterRed", kRedThenMove, 0, 3, U" ", kDefault, kDefault},
        CellCase{"MovedTo", kRedThenMove, 4, 9, U"x", kDefault, kDefault},
        CellCase{"NormalColours", "\\033[1;33;44mB", 0, 0, U"B", kBrown, kBlue, true},
        CellCase{"CyanIsNotRed", "\\033[36;41mC", 0, 0, U"C", kCyan, kRed},
        CellCase{"BrightColours", "\\033[93;105mY", 0, 0, U"Y", kYellow, kLightMagenta},
        CellCase{"BrightBlue", "\\033[94mb", 0, 0, U"b", kLightBlue, kDefault},
        CellCase{"Blink", "\\033[5;36mK", 0, 0, U"K", kCyan, kDefault, false, true},
        CellCase{"Reverse", "\\033[7mR", 0, 0, U"R", kDefault, kDefault, false, false, true},
        CellCase{"PaletteForm", "\\033[38;5;9;48;5;8mP", 0, 0, U"P", kLightRed, kDarkGrey},
        CellCase{"DirectColour", "\\033[38;2;1;2;3mD", 0, 0, U"D", kDirect, kDefault},
        // Erasing fills with the background colour of the pen.
        CellCase{"ErasedLineTakesBackground", "\\033[45m\\033[2K", 0, 40, U" ", kDefault, kMagenta},
        CellCase{"Utf8", "\\303\\251", 0, 0, U"\u00e9", kDefault, kDefault},
        CellCase{"WideCharacter", "\\346\\274\\242x", 0, 0, U"\u6f22", kDefault, kDefault},
        CellCase{"AfterWideCharacter", "\\346\\274\\242x", 0, 2, U"x", kDefault, kDefault}),
    [](const testing::TestParamInfo<CellCase>& info) { return info.param.name; });

TEST(PtyTerminalTest, RowTextCutsTrailingBlanksAndReadsUtf8) {
  PtyTerminal term(Printf("a b   \\n\\303\\251\\346\\274\\242z"));
  ASSERT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(term.RowText(0), "a b");
  EXPECT_EQ(term.RowText(1), "\u00e9\u6f22z");
  EXPECT_EQ(term.RowText(2), "");
  // The screen has 25 rows of 80 columns unless resized, so row 25 and column 80 are the first
  // ones past the end.
  EXPECT_THROW(term.RowText(25), std::out_of_range);
  EXPECT_THROW(term.CellAt(0, 80), std::out_of_range);
}

// A blank drawn in a colour makes a row as long as it; one in the
// terminal's own colours, or erased, does not.
TEST(PtyTerminalTest, RowLengthEndsAtTheLastCellDrawnInAColour) {
  // Row 0 ends after "ab", as its blanks have no colour. In row 1, 5G puts x at column 4 and the
  // blank with explicit 37;40 at column 5, so the length is 6, and the two blanks after the reset
  // add nothing. Row 2 has two blanks on red, and the erase after the reset does not lengthen it.
  PtyTerminal term(
      Printf("ab   \\n\\033[5Gx\\033[0;37;40m \\033[0m  \\n\\033[41m  \\033[0m\\033[K"));
  ASSERT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(term.RowLength(0), 2);
  EXPECT_EQ(term.RowLength(1), 6);
  EXPECT_EQ(term.RowLength(2), 2);
  EXPECT_EQ(term.RowLength(3), 0);
}

struct CursorCase {
  const char* name;
  friend void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }
  const char* format;
  bool visible;
};

class CursorVisibilityTest : public testing::TestWithParam<CursorCase> {};

// Mode ?25 is the text cursor: l hides it and h shows it. A program that sends neither leaves it
// visible.
TEST_P(CursorVisibilityTest, FollowsTextCursorEnableMode) {
  PtyTerminal term(Printf(GetParam().format));
  ASSERT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(term.CursorVisible(), GetParam().visible);
}

INSTANTIATE_TEST_SUITE_P(
    Cursor, CursorVisibilityTest,
    testing::Values(CursorCase{"Untouched", "x", true}, CursorCase{"Hidden", "\\033[?25l", false},
                    CursorCase{"HiddenThenShown", "\\033[?25l\\033[?25h", true}),
    [](const testing::TestParamInfo<CursorCase>& info) { return info.param.name; });

struct PrefillCase {
  const char* name;
  friend void PrintTo(const PrefillCase& c, std::ostream* os) { *os << c.name; }
  // Needs its own \r\n, unlike format, whose bare newline gets its carriage return from the pty.
  std::string prefill;
  const char* format;
  int row, col;
  const char* output;  // bytes the program wrote, as the pty passes them on
};

class PrefillTest : public testing::TestWithParam<PrefillCase> {};

TEST_P(PrefillTest, ProgramStartsWhereShellLeftCursor) {
  const PrefillCase& c = GetParam();
  RunOptions options = Printf(c.format);
  options.prefill = c.prefill;
  PtyTerminal term(options);
  ASSERT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(term.CursorRow(), c.row) << term.ScreenText();
  EXPECT_EQ(term.CursorCol(), c.col) << term.ScreenText();
  // Output leaves the prefill out: after "$ lindra\r\n" a program that writes ab is expected to
  // give just "ab".
  EXPECT_EQ(term.Output(), c.output);
}

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Prefill, PrefillTest,
    testing::Values(PrefillCase{"None", "", "", 0, 0, ""},
                    PrefillCase{"PromptLine", "$ lindra\r\n", "ab", 1, 2, "ab"},
                    PrefillCase{"OnPromptRow", "$ ", "x", 0, 3, "x"},
                    PrefillCase{"NewlineBecomesCrLf", "$ lindra\r\n", "a\\nb", 2, 1, "a\r\nb"},
                    PrefillCase{"FullScreenScrolled", Lines(30), "x", 24, 1, "x"}),
    [](const testing::TestParamInfo<PrefillCase>& info) { return info.param.name; });

TEST(PtyTerminalTest, PrefillKeepsShellTextAndScrollsOffTop) {
  RunOptions options = Printf("x");
  options.prefill = Lines(30);
  PtyTerminal term(options);
  ASSERT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(term.RowText(0), "line 6");
  EXPECT_EQ(term.RowText(23), "line 29");
  EXPECT_EQ(term.RowText(24), "x");
  ASSERT_EQ(term.Scrollback().size(), 6u);
  EXPECT_EQ(term.Scrollback().front(), "line 0");
}

struct ExitCase {
  const char* name;
  friend void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }
  const char* script;
  int code;
};

class ExitCodeTest : public testing::TestWithParam<ExitCase> {};

// A program ended by a signal is reported as 128 plus the signal's number, as a shell does:
// SIGTERM is 15, which gives 143. In the scripts $$ is the shell's own pid, so it is the program
// itself that dies.
TEST_P(ExitCodeTest, ReportsCodeOrSignal) {
  PtyTerminal term(Shell(GetParam().script));
  EXPECT_EQ(term.WaitExit(), GetParam().code);
  EXPECT_TRUE(term.Exited());
}

INSTANTIATE_TEST_SUITE_P(Exit, ExitCodeTest,
                         testing::Values(ExitCase{"Zero", "exit 0", 0},
                                         ExitCase{"Three", "exit 3", 3},
                                         ExitCase{"AllBits", "exit 255", 255},
                                         ExitCase{"Terminated", "kill -TERM $$", 128 + SIGTERM},
                                         ExitCase{"Killed", "kill -KILL $$", 128 + SIGKILL}),
                         [](const testing::TestParamInfo<ExitCase>& info) {
                           return info.param.name;
                         });

TEST(PtyTerminalTest, LastWriteBeforeExitReachesScreen) {
  // One long write and the exit right after it: the pty may still hold the
  // tail when the exit is seen.
  PtyTerminal term(Printf(std::string(20000, 'x') + "end"));
  ASSERT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(term.Output().size(), 20003u);
  // 20000 characters fill exactly 250 rows of 80, so "end" wraps onto a row of its own, the bottom
  // one.
  EXPECT_EQ(term.RowText(24), "end");
}

TEST(PtyTerminalTest, SignalEndsProgram) {
  // exec puts sleep in the shell's own process, so the status seen is that of the process the
  // signal ended, with no shell in between.
  PtyTerminal term(Shell("printf ready; exec sleep 30"));
  ASSERT_TRUE(term.WaitForText("ready"));
  term.Signal(SIGTERM);
  EXPECT_EQ(term.WaitExit(), 128 + SIGTERM);
}

TEST(PtyTerminalTest, WaitsGiveUpOnProgramThatHangs) {
  PtyTerminal term(Shell("exec sleep 30"));
  EXPECT_FALSE(term.WaitForText("never", 100));
  // -1 stands for a wait that timed out. No exit code can be mistaken for it, as those run from 0
  // to 255.
  EXPECT_EQ(term.WaitExit(100), -1);
  EXPECT_FALSE(term.Exited());
  // The destructor kills it.
}

TEST(PtyTerminalTest, WaitForStopsWhenProgramHasEnded) {
  PtyTerminal term(Printf("done"));
  // Far shorter than the timeout: nothing more can come once the program
  // has ended and its output is read.
  EXPECT_FALSE(term.WaitForText("never", 60000));
  // True without a call to WaitExit: the wait for text has noticed the end by itself.
  EXPECT_TRUE(term.Exited());
  EXPECT_EQ(term.RowText(0), "done");
}

TEST(PtyTerminalTest, ProgramThatCannotRunThrows) {
  RunOptions options;
  options.program = "/nonexistent/lindra";
  // A program that can't be started has to show up as an exception from the constructor, not as an
  // exit code.
  EXPECT_THROW(PtyTerminal term(options), std::runtime_error);
}

struct ModesCase {
  const char* name;
  friend void PrintTo(const ModesCase& c, std::ostream* os) { *os << c.name; }
  const char* script;
  bool same;
};

class ModesTest : public testing::TestWithParam<ModesCase> {};

TEST_P(ModesTest, SeesModesLeftBehind) {
  PtyTerminal term(Shell(GetParam().script));
  ASSERT_EQ(term.WaitExit(), 0);
  // Compares the state at the start with the state at the end, so a change that the script takes
  // back counts as the same. The InterruptKey case alters a control character and no flag, so
  // SameModes has to look at those too.
  EXPECT_EQ(SameModes(term.ModesBefore(), term.ModesAfter()), GetParam().same)
      << "before: " << ModesToString(term.ModesBefore())
      << "\nafter:  " << ModesToString(term.ModesAfter());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModesTest,
    testing::Values(ModesCase{"Untouched", "true", true}, ModesCase{"EchoOff", "stty -echo", false},
                    ModesCase{"EchoOffAndBack", "stty -echo; stty echo", true},
                    ModesCase{"RawInput", "stty -icanon", false},
                    ModesCase{"OutputProcessingOff", "stty -opost", false},
                    ModesCase{"InterruptKey", "stty intr ^A", false},
                    ModesCase{"SaveRawRestore", "s=$(stty -g); stty raw -echo; stty \"$s\"", true}),
    [](const testing::TestParamInfo<ModesCase>& info) { return info.param.name; });

TEST(PtyTerminalTest, StartsInCookedModeLikeShell) {
  PtyTerminal term(Shell("stty -echo"));
  ASSERT_EQ(term.WaitExit(), 0);
  // The script turns echo off, so finding ECHO set here shows that this copy was taken before the
  // program changed anything.
  const termios& before = term.ModesBefore();
  EXPECT_TRUE(before.c_lflag & ECHO);
  EXPECT_TRUE(before.c_lflag & ICANON);
  EXPECT_TRUE(before.c_lflag & ISIG);
  // ICRNL turns the \r of a typed Enter into the newline that a line read waits for; ONLCR makes
  // the program's \n go out as \r\n.
  EXPECT_TRUE(before.c_iflag & ICRNL);
  EXPECT_TRUE(before.c_oflag & ONLCR);
  EXPECT_FALSE(term.ModesAfter().c_lflag & ECHO);
}

// A paste comes in brackets only once the program has asked for them, in
// the pieces asked for; the program reads its bytes as they came.
TEST(PtyTerminalTest, PasteIsBracketedWhenTheProgramAsksForIt) {
  struct Case {
    bool ask;
    const char* bytes;  // what the program reads, in hex
  };
  for (const Case& c : {Case{true, "1b5b3230307e61621b5b3230317e"}, Case{false, "6162"}}) {
    SCOPED_TRACE(c.ask);
    // Two hex digits stand for one byte: 28 digits give 14 bytes with the brackets, and 4 digits
    // give 2 without. head stops after that many, so no Enter or end of input is needed.
    const std::string count = std::to_string(std::string(c.bytes).size() / 2);
    PtyTerminal term(
        Shell("[ \"$1\" = on ] && printf '\\033[?2004h'; stty raw -echo; printf 'ready'; "
              "head -c \"$2\" | od -An -tx1 | tr -d ' \\n'; printf '\\033[?2004l'",
              {c.ask ? "on" : "off", count}));
    // The script prints "ready" after stty, so the paste can't arrive while the terminal would
    // still echo it or hold it back for a newline.
    ASSERT_TRUE(term.WaitForText("ready"));
    EXPECT_EQ(term.BracketedPaste(), c.ask);
    term.Paste("ab", 3, 20);
    EXPECT_EQ(term.WaitExit(), 0);
    EXPECT_EQ(term.RowText(0), std::string("ready") + c.bytes);
    EXPECT_FALSE(term.BracketedPaste());
  }
}

struct QueryCase {
  const char* name;
  friend void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.name; }
  std::string prefill;
  const char* move;  // printf format written before the query
  bool answer;
  // Holds a real escape byte, unlike move, because it is compared with the file directly. Must be
  // 6 bytes long, the count head reads, so the row and the column have one digit each.
  const char* reply;  // what the program reads back
};

class CursorQueryTest : public testing::TestWithParam<QueryCase> {};

// The script reads the reply without echo and with a read timeout, so that a
// terminal that does not answer leaves an empty file instead of a hang.  An
// answer ends the read at once, so only the unanswered case waits it out.
TEST_P(CursorQueryTest, ReplyReachesProgram) {
  const QueryCase& c = GetParam();
  TempDir dir;
  // With min 0, time is a read timeout in tenths of a second: 100 allows 10 seconds for an answer,
  // and 5 gives up after half a second. head takes the empty read as the end of input. The reply
  // counts from 1, so a prefill that leaves the cursor at row 1, column 0 is answered with 2;1.
  RunOptions options = Shell(
      "stty -icanon -echo min 0 time $3; printf \"$1\\033[6n\"; head -c 6 > \"$2\"; stty sane",
      {c.move, dir.Path("reply"), c.answer ? "100" : "5"});
  options.prefill = c.prefill;
  options.answer_cursor_query = c.answer;
  PtyTerminal term(options);
  ASSERT_EQ(term.WaitExit(), 0) << term.ScreenText();
  EXPECT_EQ(dir.Read("reply"), c.reply);
  EXPECT_NE(term.Output().find("\033[6n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Query, CursorQueryTest,
    testing::Values(QueryCase{"AfterMove", "", "\\033[3;5H", true, "\033[3;5R"},
                    QueryCase{"BelowPrefill", "$ lindra\r\n", "", true, "\033[2;1R"},
                    QueryCase{"NotAnswered", "", "", false, ""}),
    [](const testing::TestParamInfo<QueryCase>& info) { return info.param.name; });

struct InputCase {
  const char* name;
  friend void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }
  bool stdin_is_pty;
  std::string stdin_data;
  const char* keys;
  const char* script;
  const char* expected;
};

class InputTest : public testing::TestWithParam<InputCase> {};

// Reports the line read and whether standard input and output are terminals. The "got:" in front
// tells the answer from the terminal's echo of the typed keys.
constexpr const char* kReadLine =
    "read x; if [ -t 0 ]; then i=tty; else i=pipe; fi; if [ -t 1 ]; then o=tty; else o=pipe; "
    "fi; printf 'got:%s:%s:%s' \"$x\" $i $o";

TEST_P(InputTest, ProgramReadsFromChosenInput) {
  const InputCase& c = GetParam();
  RunOptions options = Shell(c.script);
  options.stdin_is_pty = c.stdin_is_pty;
  options.stdin_data = c.stdin_data;
  PtyTerminal term(options);
  term.Send(c.keys);
  EXPECT_TRUE(term.WaitForText(c.expected)) << term.ScreenText();
  EXPECT_EQ(term.WaitExit(), 0);
}

// wc ends only when its input is closed, so the empty pipe must be closed too. 300000 bytes are
// more than a Linux pipe holds by default (65536), so the data can't all be written before the
// program starts reading.
INSTANTIATE_TEST_SUITE_P(
    Input, InputTest,
    testing::Values(InputCase{"TypedKeys", true, "", "hi\r", kReadLine, "got:hi:tty:tty"},
                    InputCase{"Pipe", false, "hello\n", "", kReadLine, "got:hello:pipe:tty"},
                    InputCase{"EmptyPipeIsClosed", false, "", "", "wc -c", "0"},
                    InputCase{"LargePipe", false, std::string(300000, 'a'), "", "wc -c", "300000"},
                    InputCase{"TerminalStillTakesKeys", false, "", "k\r",
                              "read x < /dev/tty; printf 'tty:%s' \"$x\"", "tty:k"}),
    [](const testing::TestParamInfo<InputCase>& info) { return info.param.name; });

TEST(PtyTerminalTest, StderrGoesToPipeOrTerminal) {
  const char* script = "printf err >&2; printf out";
  PtyTerminal on_screen(Shell(script));
  ASSERT_EQ(on_screen.WaitExit(), 0);
  // Both streams reach the same terminal in the order written, and nothing is left over for
  // Stderr().
  EXPECT_EQ(on_screen.RowText(0), "errout");
  EXPECT_EQ(on_screen.Stderr(), "");

  RunOptions options = Shell(script);
  options.stderr_to_pipe = true;
  PtyTerminal piped(options);
  ASSERT_EQ(piped.WaitExit(), 0);
  EXPECT_EQ(piped.RowText(0), "out");
  EXPECT_EQ(piped.Stderr(), "err");
}

// Sets a variable in the test's own environment for one test.
class ScopedEnv {
 public:
  // Keeps the pointer to the name, not a copy, so the name must outlive the object; string
  // literals do.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = getenv(name);
    // Tells a variable that was unset from one set to an empty string, so that the destructor can
    // bring back either state.
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool had_;
  std::string old_;
};

TEST(PtyTerminalTest, ChildEnvironmentAndDirectory) {
  ScopedEnv no_color("NO_COLOR", "1");
  ScopedEnv columns("COLUMNS", "132");
  ScopedEnv term_type("TERM", "dumb");
  TempDir dir;
  // ${NAME-unset} prints "unset" only for a variable that does not exist; an empty one would print
  // nothing. Counting the TERM= lines catches a second entry beside the replaced one.
  RunOptions options = Shell(
      "printf '%s|%s|%s|%s|%s|%s' \"$TERM\" $(env | grep -c '^TERM=') \"${NO_COLOR-unset}\" "
      "\"${COLUMNS-unset}\" \"$E2E_EXTRA\" \"$(pwd -P)\"");
  options.env_extra = {"E2E_EXTRA=yes"};
  options.cwd = dir.Path();
  PtyTerminal term(options);
  ASSERT_EQ(term.WaitExit(), 0);
  // Resolves symbolic links in the temporary path as pwd -P does, and drops the trailing slash.
  std::string real_dir = std::filesystem::canonical(dir.Path()).string();
  // The text before the path takes 33 columns, so a path longer than 47 characters wraps onto row
  // 1. Joining the two rows covers that.
  EXPECT_EQ(term.RowText(0) + term.RowText(1), "xterm-256color|1|unset|unset|yes|" + real_dir);
}

TEST(PtyTerminalTest, ExtraEnvironmentReplacesTerm) {
  RunOptions options = Shell("printf '[%s]' \"$TERM\"; env | grep -c '^TERM='");
  options.env_extra = {"TERM=vt100"};
  PtyTerminal term(options);
  ASSERT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(term.RowText(0), "[vt100]1");
}

TEST(PtyTerminalTest, ResizeReachesProgramAndScreen) {
  // The trap is set before the first size is printed, so seeing "25 80" means that a resize will
  // be caught. A shell runs a trap only after its foreground command ends, hence the short sleeps.
  RunOptions options = Shell(
      "trap 'stty size; printf \"\\033[1;95Hz\"; exit 7' WINCH; stty size; "
      "while :; do sleep 0.05; done");
  PtyTerminal term(options);
  ASSERT_TRUE(term.WaitForText("25 80")) << term.ScreenText();
  // Takes columns first, while stty size prints rows first, so the program is expected to report
  // "30 100".
  term.Resize(100, 30);
  EXPECT_EQ(term.WaitExit(), 7);
  EXPECT_EQ(term.RowText(1), "30 100");
  // Column 94 does not exist on the old 80-column screen, so the z is found there only if the
  // screen grew along with the pty.
  EXPECT_EQ(term.CellAt(0, 94).chars, U"z");
  EXPECT_EQ(term.CellAt(29, 99).chars, U" ");
}

}  // namespace
}  // namespace e2e
