#include "runtime/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/testing/fake_pc.h"
#include "runtime/system.h"

namespace {

using Lines = std::vector<std::string>;

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = '\x1a';

// The rule that kLinesDetect takes for an input: the first CR, LF or
// Ctrl-Z decides, an LF for Unix.
LineRule ModelDetect(const std::string& bytes) {
  const size_t first = bytes.find_first_of("\r\n\x1a");
  return first != std::string::npos && bytes[first] == kLf ? kLinesUnix : kLinesDos;
}

// The lines of an input by a line rule, a byte at a time.  DOS: a line
// runs to CR, Ctrl-Z or the end; CR and an LF right behind it end it.
// Unix: a line runs to LF, Ctrl-Z or the end; an LF ends it, and a CR right
// before that LF is no part of it.  Ctrl-Z ends the input; 255 bytes of a
// line are kept; *cut counts the longer lines.
Lines ModelLines(const std::string& bytes, LineRule rule = kLinesDos, uint64_t* cut = nullptr) {
  if (rule == kLinesDetect) rule = ModelDetect(bytes);
  const char mark = rule == kLinesUnix ? kLf : kCr;
  Lines lines;
  uint64_t cut_lines = 0;
  size_t i = 0;
  while (i < bytes.size() && bytes[i] != kCtrlZ) {
    size_t start = i;
    while (i < bytes.size() && bytes[i] != mark && bytes[i] != kCtrlZ) i++;
    size_t length = i - start;
    if (rule == kLinesUnix && i < bytes.size() && bytes[i] == kLf && length > 0 &&
        bytes[i - 1] == kCr) {
      length--;
    }
    lines.push_back(bytes.substr(start, std::min<size_t>(length, 255)));
    if (length > 255) cut_lines++;
    if (i < bytes.size() && bytes[i] == mark) {
      i++;
      if (mark == kCr && i < bytes.size() && bytes[i] == kLf) i++;
    }
  }
  if (cut != nullptr) *cut = cut_lines;
  return lines;
}

// The bytes of a file of the machine of the tests.
std::string ReadFile(const std::string& path) { return fake::Pc().File(path); }

// A line escaped a byte at a time (WriteEscaped), as it goes between the
// prefix and the suffix.
std::string EscapedByteByByte(const std::string& line, Escaping escaping) {
  std::vector<uint8_t> out(EscapedMost(static_cast<uint32_t>(line.size())) + 1);
  bool outside = false;
  uint8_t* end = WriteEscaped(out.data(), reinterpret_cast<const uint8_t*>(line.data()),
                              static_cast<uint32_t>(line.size()), escaping, &outside);
  end = EndEscaped(end, &outside);
  return std::string(reinterpret_cast<const char*>(out.data()), end - out.data());
}

// A line of n bytes that differ from their neighbours, with no line end.
std::string Text(size_t n, char first = 'a') {
  std::string text;
  for (size_t i = 0; i < n; i++) text += static_cast<char>(first + i % 26);
  return text;
}

// Whole lines of about 60 bytes, ended by CR LF, that make up exactly n
// bytes: what stands before the bytes under test, so that those meet the
// end of a block as the test wants.  n = 1 is one lone CR.
std::string Filler(size_t n) {
  std::string bytes;
  while (n - bytes.size() > 124) bytes += Text(60, 'f') + "\r\n";
  size_t rest = n - bytes.size();
  if (rest > 62) {
    bytes += Text(rest / 2 - 2, 'g') + "\r\n";
    rest = n - bytes.size();
  }
  if (rest >= 2) bytes += Text(rest - 2, 'h') + "\r\n";
  if (rest == 1) bytes += "\r";
  return bytes;
}

// Text files on the files of a machine of the tests, with the buffer of the
// DOS build (128 bytes) and that of the other hosts (one block).
class TextFileTest : public ::testing::TestWithParam<BufferIndex> {
 protected:
  void SetUp() override {
    fake::Start();
    IOResultCode();
    StrAssign(name_, (dir_ + "/file").c_str());
  }
  void TearDown() override { EXPECT_EQ(fake::Pc().open_handles(), 0); }

  BufferIndex Size() const { return GetParam(); }
  // The filler before a case that puts the end of a block `before` bytes
  // into it.
  std::string Before(size_t before) const {
    const size_t blocks = before == 0 ? 1 : (before + Size() - 1) / Size();
    return Filler(blocks * Size() - before);
  }

  void Put(const std::string& bytes) { fake::Pc().PutFile(dir_ + "/file", bytes); }
  std::string Got() { return ReadFile(dir_ + "/file"); }

  // Every line of the file, read the way the conversion reads; no more
  // lines than bytes, should the reader stop moving on.
  Lines ReadAll(const std::string& bytes, LineRule rule = kLinesDos) {
    Put(bytes);
    OpenForReading(file_, name_, rule, Size());
    EXPECT_EQ(IOResultCode(), 0);
    Lines lines;
    while (lines.size() <= bytes.size() && !AtEndOfFile(file_)) {
      String line;
      ReadLineFrom(file_, line);
      lines.emplace_back(reinterpret_cast<const char*>(line.text), line.length);
    }
    CloseFile(file_);
    EXPECT_EQ(IOResultCode(), 0);
    return lines;
  }

  // The file converted as a conversion run does, with the affixes of -SL;
  // mixed, every third line is read with ReadLineFrom instead, and left
  // out of the output.
  std::string ConvertAll(const std::string& bytes, bool mixed) {
    static TextFile out;  // big: kept out of the stack
    Put(bytes);
    String out_name;
    StrAssign(out_name, (dir_ + "/out").c_str());
    OpenForReading(file_, name_, kLinesDos, Size());
    CreateForWriting(out, out_name, Size());
    EXPECT_EQ(IOResultCode(), 0);
    static Conversion conversion;
    SetConversion(conversion, Str(kPrefix), Str(kSuffix), kEscapeNone);
    String line;
    for (size_t n = 0; n <= bytes.size() && !AtEndOfFile(file_); n++) {
      if (mixed && n % 3 == 2) {
        ReadLineFrom(file_, line);
      } else {
        ConvertLines(file_, out, conversion, 1);
      }
    }
    CloseFile(file_);
    CloseFile(out);
    EXPECT_EQ(IOResultCode(), 0);
    return ReadFile(dir_ + "/out");
  }
  // The file converted by a rule and an escaping, as many lines a call as
  // ConvertLines takes (it stops behind each cut line, whose numbers go to
  // *cut_at, counted from 1).
  std::string ConvertByRule(const std::string& bytes, LineRule rule, Escaping escaping,
                            const std::string& prefix, const std::string& suffix,
                            std::vector<uint64_t>* cut_at = nullptr) {
    static TextFile out;  // big: kept out of the stack
    Put(bytes);
    String out_name;
    StrAssign(out_name, (dir_ + "/out").c_str());
    OpenForReading(file_, name_, rule, Size());
    CreateForWriting(out, out_name, Size());
    EXPECT_EQ(IOResultCode(), 0);
    static Conversion conversion;
    SetConversion(conversion, Str(prefix), Str(suffix), escaping);
    uint64_t lines = 0;
    while (lines <= bytes.size() && !AtEndOfFile(file_)) {
      const uint64_t cut_before = file_.cut_lines;
      lines += ConvertLines(file_, out, conversion, ~uint32_t{0});
      EXPECT_EQ(IOResultCode(), 0);
      if (file_.cut_lines != cut_before && cut_at != nullptr) cut_at->push_back(lines);
    }
    taken_ = file_.rule;
    CloseFile(file_);
    CloseFile(out);
    EXPECT_EQ(IOResultCode(), 0);
    return ReadFile(dir_ + "/out");
  }
  LineRule taken_ = kLinesDos;  // the rule that the last conversion took

  // What ConvertAll gives for those lines.
  static std::string Converted(const Lines& lines, bool mixed) {
    std::string expected;
    for (size_t n = 0; n < lines.size(); n++) {
      if (!mixed || n % 3 != 2) expected += kPrefix + lines[n] + kSuffix + "\r\n";
    }
    return expected;
  }
  static constexpr const char* kPrefix = "Println \"";
  static constexpr const char* kSuffix = "\"";

  static String Str(const std::string& bytes) {
    String s;
    s.length = static_cast<uint8_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), s.text);
    return s;
  }

  // Converts lines of each length behind leads of several lengths.
  void ConvertsEveryLine(const std::string& prefix, const std::string& suffix,
                         const std::vector<size_t>& lengths);
  // Writes strings of each length behind the leads from first up to last.
  void WritesEveryByte(size_t first, size_t last);

  const std::string dir_ = "work";
  String name_;
  static TextFile file_;  // big: kept out of the stack
};

TextFile TextFileTest::file_;

INSTANTIATE_TEST_SUITE_P(BufferSizes, TextFileTest, ::testing::Values(128, kFileBufferSize),
                         [](const auto& info) { return "Of" + std::to_string(info.param); });

// The places where a block ends that the line rules must not notice.  Each
// case is the bytes from where the first block ends, `before` bytes before
// its end.
struct BoundaryCase {
  const char* what;
  size_t before;
  std::string bytes;
};

const std::vector<BoundaryCase>& BoundaryCases() {
  static const std::vector<BoundaryCase> kCases = {
      {"CR last in a block, its LF first in the next", 4, "abc\r\ndef\r\n"},
      {"CR and LF first in a block", 0, "\r\nabc\r\n"},
      {"CR first in a block, its LF second", 3, "abc\r\ndef"},
      {"lone CR last in a block", 4, "abc\rdef\r\n"},
      {"LF first in a block, behind a CR LF", 2, "\r\n\nabc\r\n"},
      {"Ctrl-Z first in a block", 0, "\x1a\r\nafter\r\n"},
      {"Ctrl-Z last in a block", 1, "\x1a\r\nafter\r\n"},
      {"Ctrl-Z last in a block, in a line", 4, "abc\x1a\r\nafter\r\n"},
      {"255 characters across", 100, Text(255) + "\r\nnext\r\n"},
      {"256 characters across", 100, Text(256) + "\r\nnext\r\n"},
      {"300 characters across", 100, Text(300) + "\r\nnext\r\n"},
      {"255 characters, the 255th last in a block", 255, Text(255) + "\r\nnext"},
      {"256 characters, the 256th first in a block", 255, Text(256) + "\r\nnext"},
      {"300 characters ending in the next block", 290, Text(300) + "\r\nnext"},
      {"no final line end, across", 3, "abcdef"},
      {"no final line end, at the end of the block", 3, "abc"},
      {"a 300-character last line with no line end", 100, Text(300)},
  };
  return kCases;
}

TEST_P(TextFileTest, ReadsTheLinesOfTheRulesAcrossTheEndOfABlock) {
  for (const BoundaryCase& c : BoundaryCases()) {
    std::string bytes = Before(c.before) + c.bytes;
    ASSERT_EQ(ReadAll(bytes), ModelLines(bytes)) << c.what;
  }
}

// A conversion takes its lines by the line ends that it finds for a whole
// block: the same places where a block ends must convert to the lines of
// the rules, also when some lines are read without converting them, which
// moves past ends that the conversion has found.
TEST_P(TextFileTest, ConvertsTheLinesOfTheRulesAcrossTheEndOfABlock) {
  for (bool mixed : {false, true}) {
    for (const BoundaryCase& c : BoundaryCases()) {
      std::string bytes = Before(c.before) + c.bytes;
      ASSERT_EQ(ConvertAll(bytes, mixed), Converted(ModelLines(bytes), mixed))
          << c.what << (mixed ? ", every third line read" : "");
    }
  }
}

// Line ends close together, more of them in 64 bytes than the finder takes
// in one step, and a short last block behind a block of such ends, whose
// ends are left in the buffer past the bytes read.
TEST_P(TextFileTest, ConvertsLineEndsCloseTogetherAndNotThoseLeftFromTheBlockBefore) {
  std::string every_other;  // a CR every other byte, and some CR LF
  for (size_t i = 0; every_other.size() < 2 * Size() + 100; i++) {
    every_other += i % 7 == 0 ? "a\r\n" : "a\r";
  }
  const struct {
    const char* what;
    std::string bytes;
  } kCases[] = {
      {"nothing but CRs", std::string(2 * Size() + 5, kCr)},
      {"nothing but CR LFs",
       [this] {
         std::string b;
         while (b.size() < 2 * Size() + 3) b += "\r\n";
         return b;
       }()},
      {"a CR every other byte", every_other},
      {"CRs, then a short last block", std::string(Size(), kCr) + Text(40) + "\r\nlast"},
      {"CRs, then a short last block with no end", std::string(Size(), kCr) + Text(300)},
      {"CRs, then Ctrl-Z in the next block", std::string(Size() + 7, kCr) + "ab\x1a\r\n"},
  };
  for (bool mixed : {false, true}) {
    for (const auto& c : kCases) {
      ASSERT_EQ(ConvertAll(c.bytes, mixed), Converted(ModelLines(c.bytes), mixed)) << c.what;
    }
  }
}

// The reader takes chunks of bytes, and the last of a block, or a byte at
// a time where a line starts in them or nears 255 bytes.  These lines put
// line ends and starts at every offset of a chunk and of the end of a block.
TEST_P(TextFileTest, ReadsTheLinesOfTheRulesWhereverTheyFallInTheBlocks) {
  const size_t kLengths[] = {0,   1,   2,   15,  16,  17,  31,  70,  111, 112, 113, 127,
                             128, 129, 200, 238, 239, 240, 254, 255, 256, 300, 600};
  const std::string before = Size() > 128 ? Filler(Size() - 128) : "";
  for (size_t lead = 0; lead < 130; lead++) {
    for (size_t n : kLengths) {
      std::string bytes = before + Text(lead, 'A') + "\r\n" + Text(n) + "\r\n" + Text(n, 'b') +
                          "\r" + Text(n, 'c') + "\n" + Text(n, 'd') + "\r\r\n" + Text(n, 'e');
      ASSERT_EQ(ReadAll(bytes), ModelLines(bytes)) << "lead " << lead << ", lines of " << n;
    }
  }
}

TEST_P(TextFileTest, CtrlZEndsTheInputAtAnyOffset) {
  const std::string before = Size() > 128 ? Filler(Size() - 128) : "";
  for (size_t at = 0; at < 300; at++) {
    std::string bytes = Text(300);
    bytes[at] = kCtrlZ;
    bytes = before + bytes + "\r\nafter\r\n";
    ASSERT_EQ(ReadAll(bytes), ModelLines(bytes)) << "Ctrl-Z at " << at;
  }
}

// A short last block leaves bytes of the block before behind it in the
// buffer: line ends among them are not the file's, and nor is the end of
// those bytes, for a line that is being kept or one that has filled 255.
TEST_P(TextFileTest, BytesLeftInTheBufferFromTheBlockBeforeDoNotCount) {
  std::string ends = Text(Size());
  for (size_t i = 3; i < ends.size(); i += 5) ends[i] = kCr;
  const std::string kBefore[] = {ends, Filler(Size() - 128) + Text(256),
                                 Filler(Size() - 128) + Text(300),
                                 Filler(Size() - 128) + Text(400)};
  for (const std::string& before : kBefore) {
    for (size_t tail = 1; tail < 40; tail++) {
      std::string bytes = before + Text(tail, 'A');
      ASSERT_EQ(ReadAll(bytes), ModelLines(bytes)) << before.size() << " then " << tail;
    }
  }
}

// A conversion's line goes straight from the input's buffer to the
// output's where both have room, and through the line string and the
// writes otherwise: the output is the prefix, the line of the rules, the
// suffix and CR LF for every line, wherever the blocks of either file end.
void TextFileTest::ConvertsEveryLine(const std::string& prefix, const std::string& suffix,
                                     const std::vector<size_t>& lengths) {
  static TextFile out;  // big: kept out of the stack
  String out_name;
  StrAssign(out_name, (dir_ + "/out").c_str());
  static Conversion conversion;
  SetConversion(conversion, Str(prefix), Str(suffix), kEscapeNone);
  for (size_t lead = 0; lead < 40; lead += 6) {
    for (size_t n : lengths) {
      std::string bytes = Text(lead, 'A') + "\r\n";
      while (bytes.size() < 2 * Size() + 600) {
        bytes += Text(n) + "\r\n" + Text(n / 2, 'b') + "\r" + Text(n, 'c') + "\n\r\n";
      }
      bytes += Text(n, 'e');
      Put(bytes);
      OpenForReading(file_, name_, kLinesDos, Size());
      CreateForWriting(out, out_name, Size());
      ASSERT_EQ(IOResultCode(), 0);
      while (!AtEndOfFile(file_)) ConvertLines(file_, out, conversion, 1);
      CloseFile(file_);
      CloseFile(out);
      ASSERT_EQ(IOResultCode(), 0);
      std::string expected;
      for (const std::string& l : ModelLines(bytes)) {
        expected.append(prefix).append(l).append(suffix).append("\r\n");
      }
      ASSERT_TRUE(ReadFile(dir_ + "/out") == expected)
          << "lead " << lead << ", lines of " << n << ", prefix of " << prefix.size();
    }
  }
}

// Lines shorter than one move and up to a few, and lines that near 255,
// reach it and pass it, each with no affixes, those of -SL, and the longest.
const std::vector<size_t> kShortLengths = {0, 1, 15, 16, 17, 31, 32, 33, 100};
const std::vector<size_t> kLongLengths = {223, 224, 225, 239, 240, 254, 255, 256, 300};

TEST_P(TextFileTest, ConvertsEveryShortLineWithNoAffixes) {
  ConvertsEveryLine("", "", kShortLengths);
}
TEST_P(TextFileTest, ConvertsEveryLongLineWithNoAffixes) {
  ConvertsEveryLine("", "", kLongLengths);
}
TEST_P(TextFileTest, ConvertsEveryShortLineWithShortAffixes) {
  ConvertsEveryLine("Println \"", "\"", kShortLengths);
}
TEST_P(TextFileTest, ConvertsEveryLongLineWithShortAffixes) {
  ConvertsEveryLine("Println \"", "\"", kLongLengths);
}
TEST_P(TextFileTest, ConvertsEveryShortLineWithTheLongestAffixes) {
  ConvertsEveryLine(Text(255, 'p'), Text(255, 's'), kShortLengths);
}
TEST_P(TextFileTest, ConvertsEveryLongLineWithTheLongestAffixes) {
  ConvertsEveryLine(Text(255, 'p'), Text(255, 's'), kLongLengths);
}

// What the notices after a conversion are made of: LFs with no CR before
// the first Ctrl-Z (the file so far is one line, whose first 255 bytes keep
// their LFs), and the lines cut at 255 characters, wherever a block ends.
TEST_P(TextFileTest, NotesUnixLineEndsAndCutLines) {
  struct NotesCase {
    const char* what;
    std::string bytes;
    bool unix_file;
    int lfs_kept;
    uint32_t cut_lines;
  };
  std::string every_tenth;  // 1000 bytes, an LF ending every ten
  for (int i = 0; i < 100; i++) every_tenth += Text(9) + "\n";
  const size_t at = 2 * Size() - 100;  // a line that crosses the second block's end starts here
  const NotesCase kCases[] = {
      {"a Unix text file", "one\ntwo\nthree\n", true, 3, 0},
      {"a Unix text file over blocks", every_tenth, true, 25, 1},
      {"an LF only after 255 bytes", Text(300) + "\n" + Text(10), true, 0, 1},
      {"LFs, then a CR in a later block", every_tenth + "\r", false, 25, 1},
      {"LFs, then a Ctrl-Z, then a CR", "one\ntwo\n\x1a\r\n", true, 2, 0},
      {"a Ctrl-Z before the LFs", "\x1aone\ntwo\n", false, 0, 0},
      {"a DOS text file", "one\r\ntwo\r\n", false, 0, 0},
      {"a lone LF in a DOS text file", "one\r\nt\nwo\r\n", false, 0, 0},
      {"lines of 255, 256 and 300", Text(255) + "\r\n" + Text(256) + "\r\n" + Text(300) + "\r\n",
       false, 0, 2},
      {"255 characters ending at a block's end", Filler(at - 155) + Text(255) + "\r\nnext\r\n",
       false, 0, 0},
      {"256 characters across a block's end", Filler(at) + Text(256) + "\r\nnext\r\n", false, 0, 1},
      {"a cut line last, with no line end", Filler(at) + Text(400), false, 0, 1},
      {"a cut line behind a Ctrl-Z does not count", "a\r\n\x1a" + Text(300), false, 0, 0},
      {"NULs over blocks, then LFs", std::string(2 * Size() + 10, '\0') + "\nab\n", true, 0, 1},
      {"NULs over blocks, an LF, then a CR", std::string(2 * Size() + 10, '\0') + "\nx\r\n", false,
       0, 1},
      {"NULs over blocks, then a Ctrl-Z", std::string(Size() + 300, '\0') + "\x1a\n", false, 0, 1},
      {"NULs and LFs in the first 255",
       std::string(100, '\0') + "\n\n" + std::string(Size() + 300, '\0'), true, 2, 1},
  };
  for (const NotesCase& c : kCases) {
    ReadAll(c.bytes);
    const ReadNotes& notes = file_.notes;
    EXPECT_EQ(notes.lf_seen && !notes.cr_seen, c.unix_file) << c.what;
    if (c.unix_file) {
      EXPECT_EQ(notes.lfs_kept, c.lfs_kept) << c.what;
    }
    EXPECT_EQ(file_.cut_lines, c.cut_lines) << c.what;
  }
}

// The writer copies strings into the buffer and writes out each block that
// they fill; every byte must arrive once, in order, wherever in the buffer
// a string starts: at every place of the last 128 bytes of the first
// block, and of the 300 in a larger one, in three parts.
void TextFileTest::WritesEveryByte(size_t first, size_t last) {
  const size_t kLengths[] = {0,   1,   2,   15,  16,  17,  31,  32,  33,  100,
                             111, 112, 113, 126, 127, 128, 129, 240, 241, 255};
  const size_t base = Size() > 128 ? Size() - 300 : 0;
  last = std::min(last, Size() - base + 1);
  const String filler = Str(Text(250, 'f'));
  std::string before;
  while (before.size() + 250 <= base) before += Text(250, 'f');
  const String rest = Str(Text(base - before.size(), 'F'));
  before += Text(base - before.size(), 'F');
  for (size_t lead = first; lead <= last; lead++) {
    const String lead_text = Str(Text(lead % 256, 'A'));
    for (size_t n : kLengths) {
      CreateForWriting(file_, name_, Size());
      ASSERT_EQ(IOResultCode(), 0);
      for (size_t i = 0; i < base / 250; i++) WriteTo(file_, filler);
      WriteTo(file_, rest);
      WriteTo(file_, lead_text);
      WriteTo(file_, Str(Text(n)));
      EndLineTo(file_);
      WriteTo(file_, Str(Text(n, 'b')));
      EndLineTo(file_);
      CloseFile(file_);
      ASSERT_EQ(IOResultCode(), 0);
      ASSERT_EQ(Got(), before + Text(lead % 256, 'A') + Text(n) + "\r\n" + Text(n, 'b') + "\r\n")
          << "lead " << lead << ", string of " << n;
    }
  }
}

TEST_P(TextFileTest, WritesEveryByteFromTheFirstPlaces) { WritesEveryByte(0, 100); }
TEST_P(TextFileTest, WritesEveryByteFromTheMiddlePlaces) { WritesEveryByte(101, 200); }
TEST_P(TextFileTest, WritesEveryByteFromTheLastPlaces) { WritesEveryByte(201, ~size_t{0}); }

// ---- The line rules -----------------------------------------------------------

const char* RuleName(LineRule rule) {
  return rule == kLinesDos ? "DOS" : rule == kLinesUnix ? "Unix" : "detect";
}

// Each rule's lines for the same inputs, and the rule that detection takes.
TEST_P(TextFileTest, EachLineRuleGivesItsLines) {
  const struct {
    LineRule rule;
    std::string bytes;
    Lines lines;
    LineRule taken;
  } kCases[] = {
      {kLinesDos, "a\r\nb\rc\nd", {"a", "b", "c\nd"}, kLinesDos},
      {kLinesDos, "a\n\nb\r\r\n", {"a\n\nb", ""}, kLinesDos},
      {kLinesUnix, "a\r\nb\rc\nd", {"a", "b\rc", "d"}, kLinesUnix},
      {kLinesUnix, "a\n\nb\n", {"a", "", "b"}, kLinesUnix},
      {kLinesUnix, "a\r\r\n\r\n", {"a\r", ""}, kLinesUnix},
      {kLinesUnix, "a\r", {"a\r"}, kLinesUnix},
      {kLinesUnix, "ab\r\x1a\ncd\n", {"ab\r"}, kLinesUnix},
      {kLinesUnix, "\x1a\n", {}, kLinesUnix},
      {kLinesDetect, "a\nb\r\nc\rd", {"a", "b", "c\rd"}, kLinesUnix},
      {kLinesDetect, "a\r\nb\nc", {"a", "b\nc"}, kLinesDos},
      {kLinesDetect, "a\rb\nc", {"a", "b\nc"}, kLinesDos},
      {kLinesDetect, "abc", {"abc"}, kLinesDos},
      {kLinesDetect, "ab\x1a\nc\n", {"ab"}, kLinesDos},
      {kLinesDetect, "", {}, kLinesDos},
      {kLinesDetect, Text(300) + "\nb\r\n", {Text(255), "b"}, kLinesUnix},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(ReadAll(c.bytes, c.rule), c.lines) << RuleName(c.rule) << ": " << c.bytes;
    EXPECT_EQ(file_.rule, c.taken) << RuleName(c.rule) << ": " << c.bytes;
    EXPECT_EQ(ReadAll(c.bytes, c.rule), ModelLines(c.bytes, c.rule)) << "the test's model";
  }
}

// Where a block ends inside a line end of either rule, inside a line that
// is cut, or inside the first line that detection has to read over.
TEST_P(TextFileTest, LineRulesHoldAcrossTheEndOfABlock) {
  const std::string kBytes[] = {
      "abc\r\ndef\r\n",         "abc\rdef\n",
      "abc\n\r\ndef",           "ab\r\r\ncd",
      Text(255) + "\r\nnext\n", Text(256) + "\r\nnext\n",
      Text(255) + "\r\r\n",     "a\x1a\r\nb\n",
  };
  for (const LineRule rule : {kLinesUnix, kLinesDetect}) {
    for (const std::string& case_bytes : kBytes) {
      for (size_t before = 0; before < 8; before++) {
        // A first line of text alone, which leaves detection to the case.
        for (size_t lead : {Size() - before, Size() - 100 - before, 2 * Size() - before}) {
          const std::string bytes = Text(lead, 'A') + case_bytes;
          uint64_t cut = 0;
          const Lines want = ModelLines(bytes, rule, &cut);
          ASSERT_EQ(ReadAll(bytes, rule), want)
              << RuleName(rule) << ", " << lead << " bytes before " << case_bytes;
          ASSERT_EQ(file_.cut_lines, cut) << RuleName(rule) << ", " << lead;
          const std::string got = ConvertByRule(bytes, rule, kEscapeNone, kPrefix, kSuffix);
          ASSERT_EQ(got, Converted(want, false)) << RuleName(rule) << ", " << lead;
          ASSERT_EQ(taken_, ModelDetect(bytes) == kLinesUnix || rule == kLinesUnix ? kLinesUnix
                                                                                   : kLinesDos);
        }
      }
    }
  }
}

// The boundary cases of the DOS rule, read by the Unix rule: the CR LF
// ends of the filler and the cases are line ends there too.
TEST_P(TextFileTest, UnixLinesAcrossTheEndOfABlock) {
  for (const BoundaryCase& c : BoundaryCases()) {
    const std::string bytes = Before(c.before) + c.bytes;
    ASSERT_EQ(ReadAll(bytes, kLinesUnix), ModelLines(bytes, kLinesUnix)) << c.what;
    ASSERT_EQ(ConvertByRule(bytes, kLinesUnix, kEscapeNone, kPrefix, kSuffix),
              Converted(ModelLines(bytes, kLinesUnix), false))
        << c.what;
  }
}

// A conversion stops behind each cut line, so that its caller can name it:
// the numbers of the cut lines, wherever they fall in the blocks.
TEST_P(TextFileTest, AConversionStopsBehindEachCutLine) {
  std::string bytes;
  std::vector<uint64_t> want;
  for (uint64_t n = 1; bytes.size() < 3 * Size() + 1000; n++) {
    const size_t length = n % 7 == 3 ? 256 + n % 50 : n % 11 == 5 ? 255 : n % 40;
    bytes += Text(length) + (n % 2 ? "\r\n" : "\r");
    if (length > 255) want.push_back(n);
  }
  bytes += Text(600);
  std::vector<uint64_t> cut_at;
  uint64_t cut = 0;
  const Lines lines = ModelLines(bytes, kLinesDos, &cut);
  want.push_back(lines.size());
  ASSERT_EQ(ConvertByRule(bytes, kLinesDos, kEscapeNone, kPrefix, kSuffix, &cut_at),
            Converted(lines, false));
  EXPECT_EQ(cut_at, want);
  EXPECT_EQ(file_.cut_lines, cut);
}

// The escaping of each style, where a line goes straight from buffer to
// buffer and where it goes through a string (a line across the end of a
// block, the last lines of the output's buffer): the line escaped as
// WriteEscaped escapes it, between the prefix and the suffix.
TEST_P(TextFileTest, EscapesEachLineWhereverTheBuffersStand) {
  const auto escaped = EscapedByteByByte;
  const std::string kLines[] = {
      "",
      "plain text",
      "it's",
      "say \"hi\"",
      "\x1b[0m",
      "a\tb\x7f",
      "'\"'\"",
      std::string(255, '\''),
      std::string(300, '\x01'),
      "\x80\xff \xc3\xa9",
  };
  std::string bytes;
  for (size_t n = 0; bytes.size() < 2 * Size() + 2000; n++) {
    bytes += Text(n % 37) + kLines[n % std::size(kLines)] + "\r\n";
  }
  for (const Escaping escaping : {kEscapeNone, kEscapePpl, kEscapePascal}) {
    std::string want;
    for (const std::string& line : ModelLines(bytes)) {
      want += "WriteLn('" + escaped(line, escaping) + "');\r\n";
    }
    ASSERT_EQ(ConvertByRule(bytes, kLinesDos, escaping, "WriteLn('", "');"), want)
        << "escaping " << static_cast<int>(escaping);
  }
}

// Escaped lines go by the places of their bytes to escape, found once a
// block, where they can: quotes at every place of a line, up to and past
// the 255th character (a cut line keeps the quotes before its cut); quotes
// right before the line end; by either rule, CR LF and the rule's own line
// end; a line of a control code or of the other rule's line end among them,
// which is escaped a vector at a time; a block each of lines where many
// hold quotes, where one in about three does, where few do and of long
// lines, each found its own way;
// lengths that put the line ends at every place of the blocks; enough
// lines to fill the output's buffer several times.
TEST_P(TextFileTest, ConvertsEscapedLinesAsLineByLine) {
  uint32_t seed = 22;
  auto next = [&seed] {
    seed = seed * 1103515245 + 12345;
    return seed >> 16;
  };
  const struct {
    Escaping escaping;
    char quote;
  } kStyles[] = {{kEscapePascal, '\''}, {kEscapePpl, '"'}};
  for (const LineRule rule : {kLinesDos, kLinesUnix}) {
    for (const auto& style : kStyles) {
      // A line end of the rule's own, or CR LF; a control code, or the byte
      // that would end a line by the other rule.
      const char* const kOwnEnd = rule == kLinesUnix ? "\n" : "\r";
      const char kOther = rule == kLinesUnix ? '\r' : '\n';
      std::string bytes;
      std::vector<uint64_t> want_cut;
      for (uint64_t n = 1; bytes.size() < 9 * Size() + 3000; n++) {
        // Many quotes, one in about every third line, few, long lines.
        const size_t block = bytes.size() / Size() % 4;
        const uint32_t kind = next() % 16;
        // Mostly lines of up to 80, some up to 300, some cut past 255; in a
        // block of long lines, mostly 200 to 300.
        const size_t length = kind < (block == 3 ? 3 : 15) ? next() % 81
                              : n % 2                      ? 200 + next() % 101
                                                           : 254 + n % 4;
        std::string line = Text(length);
        const uint32_t quotes = block == 1   ? (next() % 3 == 0) + (next() % 16 == 0)
                                : block == 2 ? next() % 16 == 0
                                             : next() % 4;
        for (uint32_t k = 0; k < quotes && length > 0; k++) line[next() % length] = style.quote;
        if (length > 251 && 252 + n % 5 < length)
          line[252 + n % 5] = style.quote;  // 253rd to 257th
        if (kind == 10 && length > 0) line[next() % length] = next() % 2 ? '\x1b' : kOther;
        bytes += line + (next() % 8 == 0 ? kOwnEnd : "\r\n");
        if (length > kMaxLine) want_cut.push_back(n);
      }
      uint64_t cut = 0;
      const Lines lines = ModelLines(bytes, rule, &cut);
      std::string want;
      for (const std::string& line : lines) {
        want += "WriteLn('" + EscapedByteByByte(line, style.escaping) + "');\r\n";
      }
      std::vector<uint64_t> cut_at;
      ASSERT_EQ(ConvertByRule(bytes, rule, style.escaping, "WriteLn('", "');", &cut_at), want)
          << "escaping " << static_cast<int>(style.escaping) << ", rule " << static_cast<int>(rule);
      EXPECT_EQ(cut_at, want_cut);
      EXPECT_EQ(file_.cut_lines, cut);
    }
  }
}

// A line of any byte but the three that end lines is a line like any
// other, however many blocks it takes, by every rule: NULs, the other
// control codes and the upper half, which the searches pass over in whole
// groups of bytes.
TEST_P(TextFileTest, ALineOfAnyByteValueOverBlocksIsOneLine) {
  for (int value = 0; value < 256; value++) {
    if (value == kCr || value == kLf || value == kCtrlZ) continue;
    const std::string run(Size() + 70, static_cast<char>(value));
    const std::string bytes =
        run + "\r\n" + run.substr(0, 30) + "\n" + run.substr(0, 300) + "\r" + run.substr(0, 5);
    for (const LineRule rule : {kLinesDos, kLinesUnix, kLinesDetect}) {
      uint64_t cut = 0;
      const Lines want = ModelLines(bytes, rule, &cut);
      ASSERT_EQ(ReadAll(bytes, rule), want) << "byte " << value << ", rule " << int(rule);
      ASSERT_EQ(file_.cut_lines, cut) << "byte " << value << ", rule " << int(rule);
      std::string converted;
      for (const std::string& line : want) converted += "WriteLn('" + line + "');\r\n";
      ASSERT_EQ(ConvertByRule(bytes, rule, kEscapeNone, "WriteLn('", "');"), converted)
          << "byte " << value << ", rule " << int(rule);
    }
  }
}

// The count of a line's bytes is 64 bits wide: a line of exactly 4 GiB is
// as cut as one of 256, where a count of 32 bits would take it for an
// empty line.
TEST(TextFileLongLineTest, ALineOfFourGibibytesIsCut) {
  fake::Start();
  IOResultCode();
  constexpr uint64_t kLength = uint64_t{1} << 32;
  fake::Pc().PutRepeatedFile("big", 'a', kLength);
  String name;
  StrAssign(name, "big");
  static TextFile f;  // big: kept out of the stack
  OpenForReading(f, name);
  ASSERT_EQ(IOResultCode(), 0);
  ASSERT_FALSE(AtEndOfFile(f));
  String line;
  ReadLineFrom(f, line);
  EXPECT_EQ(line.length, 255);
  EXPECT_TRUE(AtEndOfFile(f));
  EXPECT_EQ(f.cut_lines, 1u);
  EXPECT_EQ(f.fetched, kLength);
  CloseFile(f);
  EXPECT_EQ(IOResultCode(), 0);
}

}  // namespace
