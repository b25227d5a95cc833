// LINDRA.COM in DOSBox: the usage screen, every style's output, the form, the
// spinner and the summary on the text screen, the exit codes and the
// run-time error report, the input's line ends, and an output that names the
// input.  Each run starts on a cleared screen, so the form begins at row 1.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "dos_box.h"
#include "tests/data/usage_screen.h"

namespace dos_e2e {
namespace {

constexpr uint8_t kCyan = 0x03, kMagenta = 0x05, kLightGrey = 0x07, kDarkGrey = 0x08,
                  kLightBlue = 0x09, kLightCyan = 0x0B, kWhite = 0x0F;

const std::string kLine(1, '\xC4');  // ─ in code page 437
const std::string kDot(1, '\xFA');   // ·

std::string Times(int n, const std::string& s) {
  std::string text;
  for (int i = 0; i < n; i++) text += s;
  return text;
}

// Ctrl-Break, Ctrl-C and critical errors go to the shell's handlers again,
// not into the memory that the program has left.
void ExpectVectorsGivenBack(const Screen& s) {
  for (int number : {0x1B, 0x23, 0x24}) {
    EXPECT_NE(s.VectorSegment(number), s.LoadSegment()) << "INT " << std::hex << number;
  }
}

// With no option, an unknown one, and a style that is not the first
// parameter; all in one DOSBox.
TEST(DosUsageTest, ClearsTheScreenPaintsTheImageAndExitsWithOne) {
  const char* const kTails[] = {"", "-X", "/p -P"};
  DosSession session;
  for (const char* tail : kTails) session.Lindra(tail, "");
  const std::vector<Outcome> runs = session.Run();
  for (size_t i = 0; i < runs.size(); i++) {
    SCOPED_TRACE(std::string("tail \"") + kTails[i] + "\"");
    const Outcome& run = runs[i];
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.output, "");
    const Screen& s = run.screen;
    // Every cell: the image's, and elsewhere the cleared screen's blanks in
    // light grey; row 0 too, as " Invalid Command.." for an unknown option
    // went before the clear.
    for (const usage_screen::Run& r : usage_screen::ScreenRuns(kLightGrey)) {
      EXPECT_TRUE(ShowsText(s, r.row, r.col, r.chars, r.attr)) << r.row;
    }
    EXPECT_EQ(s.CursorCol(), 1);
    EXPECT_EQ(s.CursorRow(), 14);
    EXPECT_TRUE(s.CursorVisible());
    ExpectVectorsGivenBack(s);
  }
}

const char kSample[] = "Hello \"World\" it's\r\n\r\nlast";

struct StyleCase {
  const char* option;
  std::string style_keys;  // typed before the names: -U's prefix and suffix
  std::string output;
};

TEST(DosStyleTest, WritesEveryLineBetweenTheStylesPrefixAndSuffix) {
  const StyleCase kCases[] = {
      StyleCase{"-P", "", "Write('Hello \"World\" it's');\r\nWrite('');\r\nWrite('last');\r\n"},
      StyleCase{"-pl", "",
                "WriteLn('Hello \"World\" it's');\r\nWriteLn('');\r\nWriteLn('last');\r\n"},
      StyleCase{"-S", "", "Print \"Hello \"World\" it's\"\r\nPrint \"\"\r\nPrint \"last\"\r\n"},
      StyleCase{"-SL", "",
                "Println \"Hello \"World\" it's\"\r\nPrintln \"\"\r\nPrintln \"last\"\r\n"},
      StyleCase{"-sF", "", "FDput \"Hello \"World\" it's\"\r\nFDput \"\"\r\nFDput \"last\"\r\n"},
      StyleCase{"-SFL", "",
                "FDputln \"Hello \"World\" it's\"\r\nFDputln \"\"\r\nFDputln \"last\"\r\n"},
      StyleCase{"-U", "Say <\r> ;\r",
                "Say <Hello \"World\" it's> ;\r\nSay <> ;\r\nSay <last> ;\r\n"}};
  DosSession session;
  std::vector<DosBox*> boxes;
  for (const StyleCase& c : kCases) {
    boxes.push_back(&session.Lindra(c.option, c.style_keys + "in.txt\rout.src\r"));
    boxes.back()->Write("IN.TXT", kSample);
  }
  const std::vector<Outcome> runs = session.Run();
  for (size_t i = 0; i < runs.size(); i++) {
    SCOPED_TRACE(kCases[i].option);
    EXPECT_EQ(runs[i].exit_code, 0);
    EXPECT_EQ(boxes[i]->Read("OUT.SRC"), kCases[i].output);
    EXPECT_EQ(boxes[i]->Read("IN.TXT"), kSample);
    EXPECT_EQ(runs[i].output, "");
  }
}

TEST(DosUserStyleTest, AsksForThePrefixAndTheSuffixAboveTheForm) {
  DosBox box;
  box.Write("IN.TXT", "x\r\n");
  Outcome run = box.Lindra("-U", "<<\r\n>>\r\nin.txt\r\nout.txt\r\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(box.Read("OUT.TXT"), "<<x>>\r\n");
  const Screen& s = run.screen;
  EXPECT_TRUE(ShowsText(s, 1, 0, "Input String for beging at line", kCyan));
  EXPECT_TRUE(ShowsText(s, 2, 0, ".:", kDarkGrey));
  EXPECT_TRUE(ShowsText(s, 2, 2, "<<", kWhite));
  EXPECT_TRUE(ShowsText(s, 3, 0, "Input String for the end of line", kCyan));
  EXPECT_TRUE(ShowsText(s, 4, 0, ".:", kDarkGrey));
  EXPECT_TRUE(ShowsText(s, 4, 2, ">>", kWhite));
  EXPECT_TRUE(ShowsText(s, 6, 0, "\xDA\xC4\xFE", kDarkGrey));
}

// The rows of a run whose names were typed into the form at rows 1 and 2.
void ExpectForm(const Screen& s, const std::string& in_name, const std::string& out_name) {
  EXPECT_TRUE(ShowsText(s, 1, 0, "\xDA\xC4\xFE", kDarkGrey));  // ┌─■
  EXPECT_TRUE(ShowsText(s, 1, 3, " File To Convert.:", kCyan));
  EXPECT_TRUE(ShowsText(s, 1, 21, in_name, kWhite));
  EXPECT_EQ(s.RowText(1, 21), in_name);
  EXPECT_TRUE(ShowsText(s, 2, 0, "\xC0\xC2\xFE", kDarkGrey));  // └┬■
  EXPECT_TRUE(ShowsText(s, 2, 3, " OutPut File.....:", kCyan));
  EXPECT_TRUE(ShowsText(s, 2, 21, out_name, kWhite));
  EXPECT_EQ(s.RowText(2, 21), out_name);
  EXPECT_TRUE(ShowsText(s, 3, 0, " \xC3" + Times(27, kLine) + "-----" + Times(4, kDot), kDarkGrey));
  EXPECT_EQ(s.RowText(3).size(), 38u);
}

void ExpectSummary(const Screen& s, const std::string& count) {
  EXPECT_TRUE(ShowsText(s, 4, 0, " \xC3\xC4\xFE", kDarkGrey));  // ├─■
  EXPECT_TRUE(ShowsText(s, 4, 4, " Working", kLightCyan));
  EXPECT_TRUE(ShowsText(s, 4, 12, " [", kDarkGrey));
  EXPECT_TRUE(ShowsText(s, 4, 15, "]", kDarkGrey));
  EXPECT_TRUE(ShowsText(s, 5, 0, " \xC3\xC4\xFE ", kDarkGrey));
  EXPECT_TRUE(ShowsText(s, 5, 5, "Lines Converted :", kLightCyan));
  EXPECT_TRUE(ShowsText(s, 5, 22, " ", kLightGrey));  // never written
  EXPECT_TRUE(ShowsText(s, 5, 23, count, kCyan));
  EXPECT_EQ(s.RowText(5, 23), count);
  EXPECT_TRUE(ShowsText(s, 6, 0, " \xDF", kDarkGrey));  // ▀
  EXPECT_EQ(s.RowText(6), " \xDF");
  EXPECT_TRUE(ShowsText(s, 7, 0, " Convert Ascii to Pascal/Pcboard(PPS)", kLightBlue));
  EXPECT_TRUE(ShowsText(s, 7, 37, " / ", kDarkGrey));
  EXPECT_TRUE(ShowsText(s, 7, 40, "Morvane Release'96", kMagenta));
  EXPECT_EQ(s.RowText(7, 58), "");
  EXPECT_EQ(s.RowText(8), "");
  EXPECT_EQ(s.CursorCol(), 0);
  EXPECT_EQ(s.CursorRow(), 8);
  EXPECT_TRUE(s.CursorVisible());
}

TEST(DosScreenTest, ShowsTheFormTheWorkingRowTheCountAndTheCreditLine) {
  DosBox box;
  box.Write("IN.TXT", NumberedLines(3));
  Outcome run = box.Lindra("-SL", "in.txt\rout.txt\r");
  EXPECT_EQ(run.exit_code, 0);
  const Screen& s = run.screen;
  EXPECT_EQ(s.RowText(0), "");
  ExpectForm(s, "in.txt", "out.txt");
  EXPECT_TRUE(ShowsText(s, 4, 14, " ", kDarkGrey));  // too few lines to turn the spinner
  ExpectSummary(s, "3");
  ExpectVectorsGivenBack(s);
}

TEST(DosScreenTest, KeysWithoutACharacterAreIgnoredAndEditingKeysWork) {
  DosBox box;
  box.Write("IN.TXT", "x\r\n");
  // Backspace twice, a left arrow (00h 4Bh) and an up arrow; LF alone ends
  // a line as CR does.
  const char keys[] = "in.tzt\b\bxt\0\x4B\n\0\x48OUT.TXT\n";
  Outcome run = box.Lindra("-P", std::string(keys, sizeof keys - 1));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(box.Read("OUT.TXT"), "Write('x');\r\n");
  ExpectForm(run.screen, "in.txt", "OUT.TXT");
  ExpectSummary(run.screen, "1");
}

// A line of keys longer than the 126 characters a line holds is refused
// as a whole, as on the other hosts: exit code 1, no file created.
TEST(DosScreenTest, ALineOfKeysLongerThanALineHoldsIsRefused) {
  DosBox box;
  box.Write("IN.TXT", "x\r\n");
  Outcome run = box.Lindra("-P", "in.txt\r" + std::string(127, 'O') + "\r");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_FALSE(box.Exists("OOOOOOOO"));
  EXPECT_FALSE(box.Exists("OOOOOOOO.OOO"));
}

// A tab in a line of keys is refused as a whole, not dropped: OUT<Tab>.TXT
// would have emptied OUT.TXT.  A Ctrl-Z right behind the last name, as
// COPY CON leaves it, ends the keys as it ends a DOS text file.
TEST(DosScreenTest, ATabInALineOfKeysIsRefusedAndACtrlZEndsThem) {
  DosBox box;
  box.Write("IN.TXT", "x\r\n");
  box.Write("OUT.TXT", "keep me\r\n");
  Outcome refused = box.Lindra("-P", "in.txt\rout\t.txt\r");
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(box.Read("OUT.TXT"), "keep me\r\n");
  Outcome ended = box.Lindra("-P", "in.txt\r\nout.txt\x1a");
  EXPECT_EQ(ended.exit_code, 0);
  EXPECT_EQ(box.Read("OUT.TXT"), "Write('x');\r\n");
}

struct SpinnerCase {
  int lines;
  char shown;  // at column 14 of the Working row
  uint8_t attr;
};

TEST(DosSpinnerTest, TurnsOnceEveryFiftyLinesInACycleOf201) {
  const SpinnerCase kCases[] = {SpinnerCase{50, ' ', kDarkGrey}, SpinnerCase{151, '-', kWhite},
                                SpinnerCase{201, '/', kWhite}, SpinnerCase{252, '|', kWhite}};
  DosSession session;
  std::vector<DosBox*> boxes;
  for (const SpinnerCase& c : kCases) {
    boxes.push_back(&session.Lindra("-S", "in.txt\rout.txt\r"));
    boxes.back()->Write("IN.TXT", NumberedLines(c.lines));
  }
  const std::vector<Outcome> runs = session.Run();
  for (size_t i = 0; i < runs.size(); i++) {
    const SpinnerCase& c = kCases[i];
    SCOPED_TRACE(std::to_string(c.lines) + " lines");
    EXPECT_EQ(runs[i].exit_code, 0);
    EXPECT_TRUE(ShowsText(runs[i].screen, 4, 14, std::string(1, c.shown), c.attr));
    ExpectSummary(runs[i].screen, std::to_string(c.lines));
    EXPECT_EQ(boxes[i]->Read("OUT.TXT").size(), boxes[i]->Read("IN.TXT").size() + 8u * c.lines);
  }
}

struct EndCase {
  const char* name;
  std::string keys;
  int exit_code;
  const char* output;  // a pattern for standard output
};

TEST(DosEndTest, EndsWithItsExitCodeAndReportsRunTimeErrorsOnStandardOutput) {
  const EndCase kCases[] = {EndCase{"NoInputFile", "missing.txt\r", 2, ""},
                            EndCase{"NoInputFolder", "nodir\\in.txt\r", 3, ""},
                            EndCase{"InputIsAFolder", "sub\r", 5, ""},
                            EndCase{"EmptyInputName", "\r", 1, ""},
                            EndCase{"EmptyOutputName", "in.txt\r\r", 1, ""},
                            EndCase{"MissingDirectory", "in.txt\rnodir\\out.txt\r", 3,
                                    "Runtime error 003 at 0002:[0-9A-F]{4}\\.\r\n"},
                            EndCase{"OutputIsTheInput", "in.txt\rin.txt\r", 5,
                                    "Runtime error 005 at 0002:[0-9A-F]{4}\\.\r\n"},
                            EndCase{"OutputIsTheInputInCapitals", "in.txt\rIN.TXT\r", 5,
                                    "Runtime error 005 at 0002:[0-9A-F]{4}\\.\r\n"},
                            EndCase{"OutputIsTheInputByItsPath", "in.txt\rC:\\.\\in.txt\r", 5,
                                    "Runtime error 005 at 0002:[0-9A-F]{4}\\.\r\n"},
                            EndCase{"OutputIsTheConsole", "in.txt\rcon\r", 5,
                                    "Runtime error 005 at 0002:[0-9A-F]{4}\\.\r\n"}};
  DosSession session;
  std::vector<DosBox*> boxes;
  for (const EndCase& c : kCases) {
    boxes.push_back(&session.Lindra("-SL", c.keys));
    boxes.back()->Write("IN.TXT", kSample);
    boxes.back()->MakeFolder("SUB");
  }
  const std::vector<Outcome> runs = session.Run();
  for (size_t i = 0; i < runs.size(); i++) {
    const EndCase& c = kCases[i];
    const Outcome& run = runs[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_TRUE(std::regex_match(run.output, std::regex(c.output))) << run.output;
    EXPECT_EQ(boxes[i]->Read("IN.TXT"), kSample);
    // The report is not on the screen: the console writes only to its cells.
    for (int row = 0; row < Screen::kRows; row++) {
      EXPECT_EQ(run.screen.RowText(row).find("Runtime"), std::string::npos) << row;
    }
    EXPECT_TRUE(run.screen.CursorVisible());
    ExpectVectorsGivenBack(run.screen);
  }
}

TEST(DosEndTest, NothingIsCreatedWhenTheInputCannotBeOpened) {
  DosBox box;
  Outcome run = box.Lindra("-P", "missing.txt\rout.txt\r");
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_FALSE(box.Exists("OUT.TXT"));
  // The form stands, the second prompt was never answered.
  EXPECT_TRUE(ShowsText(run.screen, 1, 21, "missing.txt", kWhite));
  EXPECT_EQ(run.screen.RowText(2, 21), "");
  EXPECT_EQ(run.screen.RowText(4), "");
}

struct LineEndCase {
  const char* name;
  std::string input;
  std::string output;
  const char* count;
};

TEST(DosLineEndTest, ReadsTheInputAsADosTextFile) {
  const LineEndCase kCases[] = {
      LineEndCase{"CrLfAndLoneCrEndLinesLfDoesNot", "one\rtwo\r\nthree\nfour\r\n",
                  "Write('one');\r\nWrite('two');\r\nWrite('three\nfour');\r\n", "3"},
      LineEndCase{"CtrlZEndsTheInput", "one\r\ntwo\x1Athree\r\n",
                  "Write('one');\r\nWrite('two');\r\n", "2"},
      LineEndCase{"CtrlZFirst", "\x1Aone\r\n", "", "0"}, LineEndCase{"Empty", "", "", "0"},
      // 300 bytes run over three 128-byte reads; the first 255 are kept.
      LineEndCase{"LongLineIsCut", std::string(300, 'a') + "\r\nb",
                  "Write('" + std::string(255, 'a') + "');\r\nWrite('b');\r\n", "2"}};
  DosSession session;
  std::vector<DosBox*> boxes;
  for (const LineEndCase& c : kCases) {
    boxes.push_back(&session.Lindra("-P", "in.txt\rout.txt\r"));
    boxes.back()->Write("IN.TXT", c.input);
  }
  const std::vector<Outcome> runs = session.Run();
  for (size_t i = 0; i < runs.size(); i++) {
    SCOPED_TRACE(kCases[i].name);
    EXPECT_EQ(runs[i].exit_code, 0);
    EXPECT_EQ(boxes[i]->Read("OUT.TXT"), kCases[i].output);
    ExpectSummary(runs[i].screen, kCases[i].count);
  }
}

}  // namespace
}  // namespace dos_e2e
