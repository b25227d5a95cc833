// lindra-batch's lines of more than 255 characters end to end: escaped,
// several statements that together print the line, in the exact bytes of
// each style and as the PPL runner and Free Pascal print them; cut to 255
// characters under --cut, --raw and -U, each cut line named.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_run.h"
#include "clients.h"

namespace batch_test {
namespace {

using e2e::Folder;
using e2e::Piped;

// A line of n characters with quotes of both languages and control codes
// on each side of every place where a statement ends (after each 255th
// character), letters and code page 437's upper half between.  No @,
// which the PPL runner reads as a code of its own, and no NUL.
std::string LongLine(size_t n, size_t seed = 0) {
  const std::string sides = "\"'\x1b\x07\t\x7f\x01\"\"''";
  std::string line;
  for (size_t i = 0; i < n; i++) {
    const size_t at = i % 255;
    if (at >= 252 || at <= 2) {
      line += sides[(i + seed) % sides.size()];
    } else if (i % 3 == 0) {
      line += static_cast<char>(0xB0 + (i + seed) % 0x30);
    } else {
      line += static_cast<char>('a' + (i + seed) % 26);
    }
  }
  return line;
}

// Every style on a line of 300 characters and on one of 255: the long one
// is a statement of its first 255 characters that ends no printed line,
// then one of the rest in the style's own; nothing on standard error.
TEST(LongLinesTest, EachStyleWritesALongLineAsStatementsOf255Characters) {
  const std::string first(255, 'a'), rest = "it's \"q\"\x1b";
  struct Case {
    const char* style;
    std::string output;
  };
  const std::string pascal_rest = "it''s \"q\"'#27'";
  const std::string ppl_rest = "it's \"\"q\"\"\x1b";
  const std::string short_line(255, 'b');
  const Case cases[] = {
      {"-P", "Write('" + first + "');\r\nWrite('" + pascal_rest + "');\r\nWrite('" + short_line +
                 "');\r\n"},
      {"-PL", "Write('" + first + "');\r\nWriteLn('" + pascal_rest + "');\r\nWriteLn('" +
                  short_line + "');\r\n"},
      {"-S",
       "Print \"" + first + "\"\r\nPrint \"" + ppl_rest + "\"\r\nPrint \"" + short_line + "\"\r\n"},
      {"-SL", "Print \"" + first + "\"\r\nPrintln \"" + ppl_rest + "\"\r\nPrintln \"" + short_line +
                  "\"\r\n"},
      {"-SF",
       "FDput \"" + first + "\"\r\nFDput \"" + ppl_rest + "\"\r\nFDput \"" + short_line + "\"\r\n"},
      {"-SFL", "FDput \"" + first + "\"\r\nFDputln \"" + ppl_rest + "\"\r\nFDputln \"" +
                   short_line + "\"\r\n"},
  };
  for (const Case& c : cases) {
    for (const char* rule : {"--dos", "--unix"}) {
      Folder folder;
      const std::string end = std::string(rule) == "--dos" ? "\r\n" : "\n";
      folder.Write("in.txt", first + rest + end + short_line + end);
      const Piped run = RunBatch(folder, {c.style, rule, "-o", "out", "in.txt"});
      EXPECT_EQ(run.code, 0) << c.style << run.err;
      EXPECT_EQ(run.err, "") << c.style;
      EXPECT_EQ(folder.Read("out"), c.output) << c.style << rule;
    }
  }
}

// How many statements a line becomes: one for each 255 characters begun.
TEST(LongLinesTest, ALineIsAsManyStatementsAs255CharacterPiecesBegun) {
  struct Case {
    size_t length, statements;
  };
  const Case cases[] = {{0, 1},   {255, 1}, {256, 2},  {510, 2},
                        {511, 3}, {765, 3}, {1000, 4}, {3'000'000, 11765}};
  for (const Case& c : cases) {
    Folder folder;
    folder.Write("in.txt", std::string(c.length, 'x') + "\r\n");
    const Piped run = RunBatch(folder, {"-SL", "in.txt"});
    EXPECT_EQ(run.code, 0) << c.length;
    const std::string out = folder.Read("in.pps");
    size_t statements = 0, pieces = 0;
    for (size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", at + 2)) {
      statements++;
    }
    for (size_t at = out.find("Print \""); at != std::string::npos;
         at = out.find("Print \"", at + 1)) {
      pieces++;
    }
    EXPECT_EQ(statements, c.statements) << c.length;
    EXPECT_EQ(pieces, c.statements - 1) << c.length;
    EXPECT_EQ(out.size(), c.length + 7 * (statements - 1) + 9 + 3 * statements) << c.length;
  }
}

// --cut keeps the escaped output of a line's first 255 characters, and
// --raw and -U their bytes as they stand; each names the cut line.
TEST(LongLinesTest, CutRawAndTheUserStyleKeepTheFirst255Characters) {
  const std::string line = std::string(254, 'a') + "\"'" + std::string(100, 'z');
  struct Case {
    std::vector<std::string> args;
    std::string output;
  };
  const Case cases[] = {
      {{"-SL", "--cut"}, "Println \"" + std::string(254, 'a') + "\"\"\"\r\n"},
      {{"-PL", "--cut"}, "WriteLn('" + std::string(254, 'a') + "\"');\r\n"},
      {{"-SL", "--raw"}, "Println \"" + std::string(254, 'a') + "\"\"\r\n"},
      {{"-PL", "--raw", "--cut"}, "WriteLn('" + std::string(254, 'a') + "\"');\r\n"},
      {{"-U", "<", ">"}, "<" + std::string(254, 'a') + "\">\r\n"},
  };
  for (const Case& c : cases) {
    Folder folder;
    folder.Write("in.txt", "first\r\n" + line + "\r\n");
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", "out", "in.txt"});
    const Piped run = RunBatch(folder, args);
    EXPECT_EQ(run.code, 0) << c.args[1];
    EXPECT_EQ(run.err, "lindra-batch: in.txt:2: line cut to 255 characters\n") << c.args[1];
    const std::string out = folder.Read("out");
    EXPECT_EQ(out.substr(out.find("\r\n") + 2), c.output) << c.args[1];
  }
}

// The lines that test the places where statements meet: 256, 510, 511
// and 1,000 characters, and short ones between.
std::vector<std::string> MeetingLines() {
  std::vector<std::string> lines;
  size_t seed = 0;
  for (const size_t n : {256, 510, 511, 1000, 255, 3, 0, 766}) lines.push_back(LongLine(n, seed++));
  return lines;
}

// The statements of every long line in a style, under both line-end
// rules, compiled and run by the client: the program prints each line as
// it was, with printed_end behind it.
void ClientPrintsEveryLongLine(const char* style, const char* printed_end,
                               Printed (*client)(const Folder&, const std::string&),
                               const char* output) {
  for (const char* rule : {"--dos", "--unix"}) {
    Folder folder;
    std::string input, printed;
    for (const std::string& line : MeetingLines()) {
      input += line + (std::string(rule) == "--dos" ? "\r\n" : "\n");
      printed += line + printed_end;
    }
    folder.Write("in.txt", input);
    ASSERT_EQ(RunBatch(folder, {style, rule, "in.txt"}).code, 0);
    const Printed ran = client(folder, output);
    ASSERT_TRUE(ran.ok) << style << rule << ran.why;
    EXPECT_EQ(ran.out, printed) << style << rule;
  }
}

// The PPL compiler and runner take the statements of every long line, the
// quotes doubled on either side of the places where they meet.
TEST(LongLinesTest, ThePplRunnerPrintsEveryLongLineAsItWas) {
  if (!HavePpl()) GTEST_SKIP() << "the PPL tool chain (../shared/ppl) not found";
  ClientPrintsEveryLongLine("-S", "", RunPpl, "in.pps");
  ClientPrintsEveryLongLine("-SL", "\r\n", RunPpl, "in.pps");
}

// Free Pascal compiles the statements of every long line, the control
// codes as #nn on either side of the places where they meet.
TEST(LongLinesTest, FreePascalPrintsEveryLongLineAsItWas) {
  if (!HaveFpc()) GTEST_SKIP() << "Free Pascal (fpc, Debian's fp-compiler) not found";
  ClientPrintsEveryLongLine("-P", "", RunPascal, "in.inc");
  ClientPrintsEveryLongLine("-PL", "\n", RunPascal, "in.inc");
}

// An ANSI screen as a sysop draws it: rows of about 600 bytes of colour
// codes and code page 437's blocks, a SAUCE record behind a Ctrl-Z.  The
// PPL runner prints the screen exactly, and nothing of the record.
TEST(LongLinesTest, ThePplRunnerPrintsAnAnsiScreenExactly) {
  if (!HavePpl()) GTEST_SKIP() << "the PPL tool chain (../shared/ppl) not found";
  const std::string blocks = "\xb0\xb1\xb2\xdb\xdc\xdf\xdd\xde\xc4\xcd\xba\xc9\xbb";
  std::string screen;
  unsigned seed = 7;
  auto next = [&seed](unsigned n) {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) % n;
  };
  for (int row = 0; row < 25; row++) {
    std::string line;
    for (int cell = 0; cell < 80; cell++) {
      if (cell % 2 == 0 || next(3) == 0) {
        line += "\x1b[" + std::to_string(next(2)) + ";" + std::to_string(30 + next(8)) + ";" +
                std::to_string(40 + next(8)) + "m";
      }
      line += blocks[next(blocks.size())];
    }
    if (row == 3) line += "\x1b[0m \"Welcome\" to the board's screen";
    screen += line + "\x1b[0m\r\n";
  }
  const std::string sauce = "SAUCE00" + std::string(35, ' ') + std::string(86, '\0');
  Folder folder;
  folder.Write("screen.ans", screen + "\x1a" + sauce);
  const Piped run = RunBatch(folder, {"-SL", "screen.ans"});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const Printed ran = RunPpl(folder, "screen.pps");
  ASSERT_TRUE(ran.ok) << ran.why;
  EXPECT_EQ(ran.out, screen);
  EXPECT_GT(screen.size(), 25u * 500);
}

}  // namespace
}  // namespace batch_test
