/*
 * Checks the escaping at three levels: against fixed expected strings, against its own result when
 * a line is split or a needy byte moves, and through a real Pascal compiler. The small helpers run
 * the writer and the test on one line and are shared by the first tests. The last test converts a
 * whole file on the fake machine, then copies the result to the real disk, where it is compiled,
 * run and its printed output compared with the input lines.
 */
#include "runtime/escape.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/fake_pc.h"
#include "runtime/system.h"
#include "runtime/text_file.h"

namespace {

std::string Escape(const std::string& line, Escaping escaping) {
  // Sized by the promised bound, which is 1 for an empty line, so the check below also tests
  // EscapedMost.
  std::vector<uint8_t> out(EscapedMost(static_cast<uint32_t>(line.size())));
  bool outside = false;
  uint8_t* end = WriteEscaped(out.data(), reinterpret_cast<const uint8_t*>(line.data()),
                              static_cast<uint32_t>(line.size()), escaping, &outside);
  end = EndEscaped(end, &outside);
  EXPECT_LE(static_cast<size_t>(end - out.data()), out.size()) << "within EscapedMost";
  return std::string(reinterpret_cast<const char*>(out.data()), end - out.data());
}

bool Needs(const std::string& line, Escaping escaping) {
  // The bytes behind the line are ones that need escaping, so a test that counted any of them
  // would answer true for a plain line. They also cover the 15 bytes that may be read past the
  // end.
  std::string padded =
      line + std::string(16, '\'') + std::string(16, '"');  // read past, not counted
  return NeedsEscape(reinterpret_cast<const uint8_t*>(padded.data()),
                     static_cast<uint32_t>(line.size()), escaping);
}

// What each style's table makes of a line, inside the quotes that its
// prefix opens and its suffix closes.
TEST(EscapeTest, EachStyleEscapesByItsTable) {
  const struct {
    Escaping escaping;
    std::string line;
    std::string escaped;
  } kCases[] = {
      {kEscapeNone, "it's \"\x1b[0m\"", "it's \"\x1b[0m\""},
      {kEscapeNone, "", ""},
      {kEscapePpl, "say \"hi\"", "say \"\"hi\"\""},
      {kEscapePpl, "\"", "\"\""},
      {kEscapePpl, "it's\x1b[0m\x7f\t", "it's\x1b[0m\x7f\t"},
      {kEscapePascal, "it's\x1b[0m", "it''s'#27'[0m"},
      {kEscapePascal, "\x1b", "'#27'"},
      {kEscapePascal, "a\x1b", "a'#27'"},
      {kEscapePascal,
       "\x1b"
       "a",
       "'#27'a"},
      {kEscapePascal, std::string("\x00\x01\x09\x0a\x1f\x7f", 6), "'#0#1#9#10#31#127'"},
      {kEscapePascal, "''", "''''"},
      {kEscapePascal, "\x1b'", "'#27'''"},
      {kEscapePascal, "say \"hi\" \x80\xff", "say \"hi\" \x80\xff"},
      {kEscapePascal, " ~", " ~"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Escape(c.line, c.escaping), c.escaped) << c.line;
    // A line needs escaping just when its escaped form differs, so the quick test and the writer
    // are held to the same table.
    EXPECT_EQ(Needs(c.line, c.escaping), c.line != c.escaped) << c.line;
  }
}

// The test before the plain copy looks at every byte of a line, and at
// none behind it.
TEST(EscapeTest, FindsAByteThatNeedsEscapingAtEveryPlace) {
  for (const Escaping escaping : {kEscapePpl, kEscapePascal}) {
    const char kNeedy[] = {'"', '\'', '\x1b', '\x7f', '\x00'};
    for (char needy : kNeedy) {
      // PPL escapes only the double quote; Pascal escapes each of these bytes but that one.
      const bool needs = escaping == kEscapePpl ? needy == '"' : needy != '"';
      // Up to 70 bytes takes in four whole blocks of 16 and a partial fifth, with the needy byte
      // in each position of each.
      for (size_t length = 1; length <= 70; length++) {
        for (size_t at = 0; at < length; at++) {
          std::string line(length, 'x');
          line[at] = needy;
          ASSERT_EQ(Needs(line, escaping), needs) << length << " at " << at;
        }
        ASSERT_FALSE(Needs(std::string(length, 'x'), escaping));
      }
    }
  }
}

// A pending write of the quotes outside goes across pieces of a line.
TEST(EscapeTest, ALineMayGoInPieces) {
  const std::string line = "ab\x1b\x1b'c\x01";
  // Both ends are included, so either piece may be empty. A split at 3 falls between the two ESCs:
  // the flag comes back true, and the second piece goes on with #27 and no new quote. The whole
  // line gives ab'#27#27'''c'#1'.
  for (size_t split = 0; split <= line.size(); split++) {
    std::vector<uint8_t> out(64);
    bool outside = false;
    const auto* from = reinterpret_cast<const uint8_t*>(line.data());
    uint8_t* end =
        WriteEscaped(out.data(), from, static_cast<uint32_t>(split), kEscapePascal, &outside);
    end = WriteEscaped(end, from + split, static_cast<uint32_t>(line.size() - split), kEscapePascal,
                       &outside);
    end = EndEscaped(end, &outside);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.data()), end - out.data()),
              Escape(line, kEscapePascal))
        << split;
  }
}

// Free Pascal compiles the conversion of lines full of apostrophes and
// control codes into a program that prints every line back exactly.
TEST(EscapeTest, FreePascalPrintsEveryLineBack) {
  ASSERT_EQ(system("command -v fpc >/dev/null"), 0)
      << "Free Pascal is missing: apt-get install fp-compiler";
  // An array, not a pointer to a literal, because mkdtemp writes the name it made over the X's.
  char dir_template[] = "/tmp/lindra_pascal_XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  // Every byte but CR (a line end) and Ctrl-Z (the input's end).
  std::string every_byte;
  for (int b = 0; b < 256; b++) {
    if (b != '\r' && b != 0x1A) every_byte += static_cast<char>(b);
  }
  // No line is longer than 255 characters, the most a line keeps. Lines of nothing but quotes or
  // codes grow the most: 255 ESCs become 255 times #27 between two quotes.
  const std::vector<std::string> lines = {
      "it's\x1b[0m",
      "",
      "'",
      "''",
      std::string(255, '\''),
      std::string(255, '\x1b'),
      every_byte.substr(0, 255),
      every_byte.substr(100),
      "\x1b[1;33mDon't forget\x1b[0m\x07",
      "tab\there, LF\nthere, DEL\x7f",
      "\"quoted\" \xc4\xc4\xcd\xba",
  };
  std::string input;
  std::string want;
  for (const std::string& line : lines) {
    // CR LF ends the input lines, since some of them hold a lone LF as text. The compiled
    // program's WriteLn ends its lines with LF alone.
    input += line + "\r\n";
    want += line + "\n";
  }
  fake::Start().PutFile("in.txt", input);
  IOResultCode();
  static TextFile in, out;  // big: kept out of the stack
  static Conversion conversion;
  String in_name, out_name, prefix, suffix;
  StrAssign(in_name, "in.txt");
  StrAssign(out_name, "lines.inc");
  StrAssign(prefix, "WriteLn('");
  StrAssign(suffix, "');");
  // The prefix ends inside an open literal and the suffix starts by closing it, as the escaping
  // expects: a lone ESC becomes WriteLn(''#27'');
  SetConversion(conversion, prefix, suffix, kEscapePascal);
  OpenForReading(in, in_name);
  CreateForWriting(out, out_name);
  ASSERT_EQ(IOResultCode(), 0);
  while (!AtEndOfFile(in)) ConvertLines(in, out, conversion, ~uint32_t{0});
  CloseFile(in);
  CloseFile(out);
  ASSERT_EQ(IOResultCode(), 0);
  EXPECT_EQ(in.cut_lines, 0u);
  // The converted file exists only on the fake machine, and the compiler needs it on the real
  // disk.
  const std::string source = fake::Pc().File("lines.inc");
  std::ofstream(dir + "/lines.inc", std::ios::binary) << source;

  // The converted lines are whole statements, so including them between begin and end makes the
  // program.
  std::ofstream(dir + "/lines.pas") << "program Lines;\nbegin\n{$I lines.inc}\nend.\n";
  const std::string compile = "cd " + dir + " && fpc -v0 lines.pas >compile.log 2>&1";
  ASSERT_EQ(system(compile.c_str()), 0) << "the output does not compile:\n" << source;
  ASSERT_EQ(system(("cd " + dir + " && ./lines >printed.txt").c_str()), 0);
  std::ifstream printed(dir + "/printed.txt", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(printed), {}), want) << source;
  // Reached also when the comparison above fails, as EXPECT goes on; a failed ASSERT returns
  // earlier and leaves the directory with its compile log.
  system(("rm -rf " + dir).c_str());
}

}  // namespace
