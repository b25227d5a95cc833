/*
 * Runs ConvertLines on a fake machine and checks the bytes written, the line count and the
 * spinner's cell on the screen. Tests go through Convert, which fills the globals that the loop
 * reads and hands back the output file. The loop leaves LineCount, InFile.cut_lines and the screen
 * behind, so tests look at these after Convert returns. Tests that read the screen restart the
 * machine for each case.
 */
#include "app/run.h"

#include <gtest/gtest.h>

#include <string>

#include "app/options.h"
#include "app/state.h"
#include "platform/pc.h"
#include "platform/testing/fake_pc.h"
#include "runtime/system.h"

namespace {

// Runs the conversion loop on an input holding the given bytes.
class ConvertTest : public ::testing::Test {
 protected:
  void SetUp() override { Restart(); }

  // A new machine.  A conversion that never ends must not fill the memory:
  // past 64 MiB the disk is full, and the test fails.
  static void Restart() {
    // 64 << 20 is 67,108,864 bytes, far above the largest output expected here, 300,000 bytes.
    fake::Start().FailTransfers(fake::Machine::Transfer::kWrite, 64 << 20, kDosDiskFull);
  }

  std::string Convert(const std::string& input, const char* prefix, const char* suffix) {
    fake::Pc().PutFile("in", input);
    StrAssign(Style.Prefix, prefix);
    StrAssign(Style.Suffix, suffix);
    String in, out;
    StrAssign(in, "in");
    StrAssign(out, "out");
    OpenForReading(InFile, in);
    EXPECT_EQ(IOResultCode(), 0);
    CreateForWriting(OutFile, out);
    EXPECT_EQ(IOResultCode(), 0);
    PosCol = 14;
    PosRow = 3;
    // The loop resets SpinCount and LineCount itself, so Convert can run several times in one
    // test.
    ConvertLines();
    EXPECT_EQ(IOResultCode(), 0);
    EXPECT_EQ(fake::Pc().open_handles(), 0) << "both files are closed";
    return fake::Pc().File("out");
  }
};

struct FormatCase {
  const char* name;
  std::string input;
  std::string lines;  // the expected output with "<" and ">" standing for Prefix and Suffix
  uint64_t count;
};

// A ">" brings the CR LF too: "<a><>" with P and S gives PaS, CR LF, PS, CR LF. A case's own data
// can therefore hold neither "<" nor ">".
std::string Expand(const std::string& lines, const std::string& prefix, const std::string& suffix) {
  std::string out;
  for (char c : lines) {
    if (c == '<') {
      out += prefix;
    } else if (c == '>') {
      out += suffix + "\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// Literals are split after \x1a because a hex escape would swallow a following hex digit such as
// "a". The NUL case passes its length, as the string would otherwise end at the NUL. 127
// characters put the CR at byte 128 and its LF at byte 129; 126 put two CRs at bytes 127 and 128,
// and the second one ends an empty line.
const FormatCase kFormatCases[] = {
    {"empty_file", "", "", 0},
    {"ctrl_z_first",
     "\x1a"
     "abc\r\n",
     "", 0},
    {"one_line_without_end", "abc", "<abc>", 1},
    {"three_crlf_lines", "a\r\nb\r\nc\r\n", "<a><b><c>", 3},
    {"empty_line_between", "a\r\n\r\nb\r\n", "<a><><b>", 3},
    {"lone_crs", "a\rb\r\rc", "<a><b><><c>", 4},
    {"lone_lf_is_a_character", "a\nb\r\n\n", "<a\nb><\n>", 2},
    {"crlf_then_lf", "a\r\n\nb", "<a><\nb>", 2},
    {"ctrl_z_mid_line",
     "ab\x1a"
     "cd\r\nef\r\n",
     "<ab>", 1},
    {"ctrl_z_after_line_end",
     "ab\r\n\x1a"
     "cd",
     "<ab>", 1},
    {"nul_and_high_bytes", std::string("\0\x7f\x80\xff \t", 6) + "\r\n",
     std::string("<\0\x7f\x80\xff \t>", 8), 1},
    {"quotes_pass_unchanged", "it's \"x\"\r\n", "<it's \"x\">", 1},
    {"crlf_across_block_boundary", Repeat('x', 127) + "\r\nnext",
     "<" + Repeat('x', 127) + "><next>", 2},
    {"cr_last_of_block_lf_first_of_next", Repeat('y', 126) + "\r\r\n",
     "<" + Repeat('y', 126) + "><>", 2},
    {"cr_at_block_end_no_lf", Repeat('w', 127) + "\rz", "<" + Repeat('w', 127) + "><z>", 2},
    {"line_of_255", Repeat('a', 255) + "\r\n", "<" + Repeat('a', 255) + ">", 1},
    {"line_of_256_cut", Repeat('b', 256) + "\r\nc", "<" + Repeat('b', 255) + "><c>", 2},
    {"line_of_300_cut", Repeat('c', 255) + Repeat('d', 45) + "\r\n", "<" + Repeat('c', 255) + ">",
     1},
    {"long_line_cut_then_ctrl_z",
     Repeat('e', 400) + "\x1a"
                        "f",
     "<" + Repeat('e', 255) + ">", 1},
};

// WithParamInterface adds only the parameter, as ConvertTest already brings the Test base.
class InputFormatTest : public ConvertTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(InputFormatTest, WritesEachLineBetweenPrefixAndSuffix) {
  const FormatCase& c = GetParam();
  // Hides the global Style inside this test; Convert still sets the global one.
  struct Style {
    const char* prefix;
    const char* suffix;
  } styles[] = {{"Write('", "');"}, {"Println \"", "\""}, {"", ""}};
  for (const Style& s : styles) {
    EXPECT_EQ(Convert(c.input, s.prefix, s.suffix), Expand(c.lines, s.prefix, s.suffix))
        << "prefix " << s.prefix;
    EXPECT_EQ(LineCount - 1, c.count);
  }
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Bytes, InputFormatTest, ::testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// 100,000 is past 65,535, where a 16-bit counter would wrap.
TEST_F(ConvertTest, CountsPastSixteenBits) {
  std::string input;
  for (int i = 0; i < 100000; i++) input += "l\r\n";
  std::string out = Convert(input, "", "");
  EXPECT_EQ(LineCount - 1, 100000u);
  EXPECT_EQ(out.size(), 300000u);
}

// The spinner turns before its line is read, so 51 lines already show the bar. Later cycles repeat
// this: 252 is 201 + 51, and 402 is twice 201.
TEST_F(ConvertTest, SpinnerShowsTheCharacterOfTheCycle) {
  struct Case {
    int lines;
    char shown;
  } cases[] = {{0, ' '},   {1, ' '},   {50, ' '},  {51, '|'},  {100, '|'}, {101, '\\'}, {150, '\\'},
               {151, '-'}, {200, '-'}, {201, '/'}, {251, '/'}, {252, '|'}, {352, '-'},  {402, '/'}};
  for (const Case& c : cases) {
    // A character left by the case before could hide a missing draw.
    Restart();
    std::string input;
    for (int i = 0; i < c.lines; i++) input += "x\r";
    Convert(input, "", "");
    const fake::Machine& screen = fake::Pc();
    EXPECT_EQ(screen.ch(14, 3), c.shown) << c.lines << " lines";
    // Up to 50 lines nothing is drawn, so the cell keeps the screen's 0x07.
    EXPECT_EQ(screen.attr(14, 3), c.lines > 50 ? 0x0F : 0x07) << c.lines << " lines";
  }
}

// The lines between two turns of the spinner go in one call, which stops
// early behind a cut line: the count and the spinner stay those of a line
// at a time, wherever the cut lines fall.
TEST_F(ConvertTest, SpinnerAndCountStayExactAroundCutLines) {
  struct Case {
    int lines;
    int cut_every;
    char shown;
  } cases[] = {{50, 7, ' '},    {51, 51, '|'}, {101, 3, '\\'}, {200, 1, '-'},
               {201, 200, '/'}, {252, 5, '|'}, {402, 2, '/'}};
  for (const Case& c : cases) {
    Restart();
    std::string input, expected;
    for (int i = 1; i <= c.lines; i++) {
      // With cut_every 1 every line is cut; with 51 of 51 only the line of the first turn is.
      const std::string line = i % c.cut_every == 0 ? Repeat('c', 300) : "x";
      input += line + "\r\n";
      expected += "<" + line.substr(0, 255) + ">\r\n";
    }
    EXPECT_EQ(Convert(input, "<", ">"), expected) << c.lines << " lines";
    EXPECT_EQ(LineCount - 1, static_cast<uint64_t>(c.lines));
    // Integer division counts the multiples: 252 / 5 gives 50 cut lines.
    EXPECT_EQ(InFile.cut_lines, static_cast<uint64_t>(c.lines / c.cut_every));
    EXPECT_EQ(fake::Pc().ch(14, 3), c.shown) << c.lines << " lines";
  }
}

}  // namespace
