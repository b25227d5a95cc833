#include "runtime/whole_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/testing/fake_pc.h"
#include "platform/utf8.h"
#include "runtime/system.h"

namespace {

using Characters = std::vector<std::string>;  // each character's bytes in the output

String Str(const std::string& bytes) {
  String s;
  s.length = static_cast<uint8_t>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), s.text);
  return s;
}

std::string Utf8(char32_t c) {
  uint8_t bytes[platform::kMaxUtf8Bytes];
  const int n = platform::EncodeUtf8(c, bytes);
  return std::string(reinterpret_cast<char*>(bytes), n);
}

// The characters that a line of the input becomes (the input of
// kRecodeUtf8ToCp437 given as the characters of code page 437 whose UTF-8
// it holds).
Characters CharactersOf(const std::string& line, Recoding recoding) {
  Characters out;
  for (const char ch : line) {
    const uint8_t b = static_cast<uint8_t>(ch);
    if (recoding == kRecodeCp437ToUtf8 && b >= 0x80) {
      out.push_back(Utf8(platform::Cp437Glyph(b)));
    } else {
      out.push_back(std::string(1, ch));
    }
  }
  return out;
}

// The UTF-8 form of a line of code page 437, where a test of --cp437 needs
// its input.
std::string Utf8Of(const std::string& line) {
  std::string out;
  for (const char ch : line) {
    const uint8_t b = static_cast<uint8_t>(ch);
    out += b >= 0x80 ? Utf8(platform::Cp437Glyph(b)) : std::string(1, ch);
  }
  return out;
}

std::string Escaped(const std::string& text, Escaping escaping) {
  std::vector<uint8_t> out(EscapedMost(static_cast<uint32_t>(text.size())) + 1);
  bool outside = false;
  uint8_t* end = WriteEscaped(out.data(), reinterpret_cast<const uint8_t*>(text.data()),
                              static_cast<uint32_t>(text.size()), escaping, &outside);
  end = EndEscaped(end, &outside);
  return std::string(reinterpret_cast<const char*>(out.data()), end - out.data());
}

struct Style {
  const char* head;
  const char* piece;
  const char* tail;
  Escaping escaping;
};
constexpr Style kPpl = {"Println \"", "Print \"", "\"", kEscapePpl};
constexpr Style kPascal = {"WriteLn('", "Write('", "');", kEscapePascal};
constexpr Style kUser = {"<", "<", ">", kEscapeNone};

// The statements of a line: 255 characters each, all but the last opened
// by the piece's prefix; or, cut, the first 255 characters alone.
std::string Statements(const Characters& chars, const Style& style, LongLines long_lines) {
  std::string out;
  size_t from = 0;
  do {
    const size_t n = std::min<size_t>(255, chars.size() - from);
    const bool last = long_lines == kCutLongLines || from + n == chars.size();
    std::string text;
    for (size_t i = from; i < from + n; i++) text += chars[i];
    out += (last ? style.head : style.piece) + Escaped(text, style.escaping) + style.tail + "\r\n";
    from += n;
    if (last) break;
  } while (true);
  return out;
}

// A line of n characters with what each language escapes (a quote of
// each, a control code) on each side of every place where a statement
// ends, and the upper half of code page 437 between.
std::string LineOf(size_t n) {
  std::string line;
  for (size_t i = 0; i < n; i++) {
    const size_t at = i % 255;
    if (at == 254 || at == 0) {
      line += "\"'\x1b\x07"[i % 4];
    } else if (at == 253 || at == 1) {
      line += "'\"\t\x7f"[i % 4];
    } else {
      line += static_cast<char>(0x80 + i % 128);
    }
  }
  return line;
}

class WholeLinesTest : public ::testing::TestWithParam<BufferIndex> {
 protected:
  void SetUp() override {
    fake::Start();
    IOResultCode();
  }
  void TearDown() override { EXPECT_EQ(fake::Pc().open_handles(), 0); }

  // The file converted as lindra-batch converts it; the numbers of the
  // lines after which each call stopped go to stops.
  std::string Convert(const std::string& bytes, const Style& style, LongLines long_lines,
                      Recoding recoding, LineRule rule = kLinesDos, uint16_t* error = nullptr) {
    static TextFile in, out;  // big: kept out of the stack
    fake::Pc().PutFile("in", bytes);
    String in_name, out_name;
    StrAssign(in_name, "in");
    StrAssign(out_name, "out");
    OpenForReading(in, in_name, rule, GetParam());
    CreateForWriting(out, out_name, GetParam());
    EXPECT_EQ(IOResultCode(), 0);
    static Conversion conversion;
    SetConversion(conversion, Str(style.head), Str(style.tail), style.escaping);
    SetWholeLines(whole_, long_lines, recoding, Str(style.piece));
    lines_ = 0;
    stops_.clear();
    while (lines_ <= bytes.size() && !AtEndOfFile(in) && !IOFailurePending()) {
      lines_ += ConvertWholeLines(in, out, conversion, whole_, ~uint32_t{0});
      stops_.push_back(lines_);
    }
    const uint16_t failed = IOResultCode();
    if (error != nullptr) {
      *error = failed;
    } else {
      EXPECT_EQ(failed, 0);
    }
    cut_ = in.cut_lines;
    CloseFile(in);
    CloseFile(out);
    EXPECT_EQ(IOResultCode(), 0);
    return fake::Pc().File("out");
  }

  WholeLines whole_;
  uint64_t lines_ = 0;
  std::vector<uint64_t> stops_;
  uint64_t cut_ = 0;
};

INSTANTIATE_TEST_SUITE_P(BufferSizes, WholeLinesTest, ::testing::Values(128, kFileBufferSize),
                         [](const auto& info) { return "Of" + std::to_string(info.param); });

// Lines of each length around the ends of statements, in each style, with
// and without a change of character set: statements of 255 characters
// (not bytes) each, wherever the lines fall in the blocks.
TEST_P(WholeLinesTest, ALongLineIsStatementsOf255CharactersEach) {
  const size_t kLengths[] = {0, 1, 254, 255, 256, 300, 509, 510, 511, 765, 766, 1000};
  struct Case {
    const Style& style;
    Recoding recoding;
  };
  const Case cases[] = {
      {kPpl, kRecodeNone},           {kPascal, kRecodeNone},     {kPpl, kRecodeCp437ToUtf8},
      {kPascal, kRecodeCp437ToUtf8}, {kPpl, kRecodeUtf8ToCp437}, {kPascal, kRecodeUtf8ToCp437},
  };
  for (const Case& c : cases) {
    for (const LongLines long_lines : {kLongLinesWhole, kCutLongLines}) {
      std::string input, want;
      uint64_t want_cut = 0;
      for (int round = 0; round < 3; round++) {
        for (const size_t n : kLengths) {
          const std::string line = LineOf(n) + std::string(round, 'x');
          input += (c.recoding == kRecodeUtf8ToCp437 ? Utf8Of(line) : line) + "\r\n";
          want += Statements(CharactersOf(line, c.recoding), c.style, long_lines);
          if (line.size() > 255) want_cut++;
        }
      }
      const std::string what = std::string(c.style.head) + " recoding " +
                               std::to_string(c.recoding) + " long_lines " +
                               std::to_string(long_lines);
      ASSERT_EQ(Convert(input, c.style, long_lines, c.recoding), want) << what;
      EXPECT_EQ(cut_, long_lines == kCutLongLines ? want_cut : 0) << what;
    }
  }
}

// A line end across two blocks is one line end for a line of any length:
// CR LF under both rules; under --unix a lone CR last in a block stays in
// its line, before a character or a Ctrl-Z, as does one at the end of the
// file.
TEST_P(WholeLinesTest, LineEndsAcrossTheEndOfABlock) {
  const size_t block = GetParam();
  struct End {
    std::string bytes;
    const char* dos;  // what the line keeps of them, by each rule
    const char* unix;
    bool more;  // the next line is read
  };
  const End ends[] = {
      {"\r\n", "", "", true},
      {"\rb\n", nullptr, "\rb", true},
      {"\r\x1a", "", "\r", false},
  };
  for (const LineRule rule : {kLinesDos, kLinesUnix}) {
    for (const End& end : ends) {
      const char* kept = rule == kLinesDos ? end.dos : end.unix;
      if (kept == nullptr) continue;
      for (const size_t before : {size_t{1}, size_t{2}, size_t{3}}) {
        // A long line whose line end starts `before` bytes before the end
        // of the second block.
        const std::string line(2 * block - before, 'a');
        std::string expected =
            Statements(CharactersOf(line + kept, kRecodeNone), kUser, kLongLinesWhole);
        if (end.more) expected += rule == kLinesUnix ? "<next\r>\r\n" : "<next>\r\n";
        EXPECT_EQ(Convert(line + end.bytes + "next\r", kUser, kLongLinesWhole, kRecodeNone, rule),
                  expected)
            << rule << " " << before << " " << end.bytes.size();
      }
    }
  }
}

// A conversion stops behind each cut line, so that its caller can name it,
// and at a character that code page 437 has no form for, with the lines
// before it converted.
TEST_P(WholeLinesTest, StopsBehindACutLineAndAtARefusedCharacter) {
  const std::string input =
      "a\r\n" + std::string(300, 'b') + "\r\nc\r\n" + std::string(256, 'd') + "\r\ne\r\n";
  Convert(input, kPpl, kCutLongLines, kRecodeNone);
  EXPECT_EQ(stops_, (std::vector<uint64_t>{2, 4, 5}));
  Convert(input, kPpl, kLongLinesWhole, kRecodeNone);
  EXPECT_EQ(stops_, (std::vector<uint64_t>{5}));

  struct Refusal {
    std::string line;
    Unrecodable::Kind kind;
    char32_t c;
    std::string bytes;
  };
  const Refusal refusals[] = {
      {"price \xe2\x82\xac"
       "5",
       Unrecodable::kNoForm, U'€', ""},
      {"smile \xe2\x98\xba", Unrecodable::kNoForm, U'☺', ""},
      {"bad \xff byte", Unrecodable::kNotUtf8, 0, "\xff"},
      {"cut \xe2\x95", Unrecodable::kNotUtf8, 0, "\xe2\x95"},
      {"cut \xc3 short", Unrecodable::kNotUtf8, 0, "\xc3"},
      {std::string(400, 'z') + "\xc3\xa9\xed\xa0\x80", Unrecodable::kNotUtf8, 0, "\xed\xa0"},
  };
  for (const Refusal& r : refusals) {
    for (const LongLines long_lines : {kLongLinesWhole, kCutLongLines}) {
      uint16_t error = 0;
      Convert("caf\xc3\xa9\r\nplain\r\n" + r.line + "\r\nafter\r\n", kPpl, long_lines,
              kRecodeUtf8ToCp437, kLinesDos, &error);
      EXPECT_EQ(error, kDosInvalidData) << r.line;
      EXPECT_EQ(lines_, 2u) << r.line;
      EXPECT_EQ(whole_.refusal.kind, r.kind) << r.line;
      if (r.kind == Unrecodable::kNoForm) {
        EXPECT_EQ(whole_.refusal.c, r.c) << r.line;
      }
      EXPECT_EQ(
          std::string(reinterpret_cast<const char*>(whole_.refusal.bytes), whole_.refusal.length),
          r.bytes)
          << r.line;
    }
  }
}

}  // namespace
