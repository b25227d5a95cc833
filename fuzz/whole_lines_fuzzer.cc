// Fuzzes lindra-batch's way of whole lines (ConvertWholeLines): the first
// byte picks the change of character set, whether long lines are cut, the
// line rule and the buffer's size (DOS's 128 bytes or a block); the rest is
// the input file, converted on the PC of the tests with the prefixes "<"
// (a line's last statement) and "[" (the others) and the suffix ">", not
// escaped.  Each output line must be one statement; a line's statements
// hold 255 characters each but the last (1 to 255, or none for an empty
// line), and cut, only the last; read back into the input's character set
// (UTF-8 to code page 437 by the glyphs, the other way by the table), they
// are the line's characters, all of them or, cut, its first 255.  A
// refused character stops the conversion with the I/O result 13 at a line
// that really holds one: no UTF-8, or a character code page 437 has no
// byte for.
#include <stdint.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/cp437.h"
#include "platform/testing/fake_pc.h"
#include "platform/utf8.h"
#include "runtime/system.h"
#include "runtime/whole_lines.h"

namespace {

String Str(const char* s) {
  String out;
  StrAssign(out, s);
  return out;
}

// The lines of an input by a line rule, uncut (as the line rules of
// ReadLineFrom, which the text file tests hold to a model of their own).
std::vector<std::string> LinesOf(const std::string& bytes, LineRule rule) {
  const char mark = rule == kLinesUnix ? '\n' : '\r';
  std::vector<std::string> lines;
  size_t i = 0;
  while (i < bytes.size() && bytes[i] != '\x1a') {
    const size_t start = i;
    while (i < bytes.size() && bytes[i] != mark && bytes[i] != '\x1a') i++;
    size_t length = i - start;
    if (rule == kLinesUnix && i < bytes.size() && bytes[i] == '\n' && length > 0 &&
        bytes[i - 1] == '\r') {
      length--;
    }
    lines.push_back(bytes.substr(start, length));
    if (i < bytes.size() && bytes[i] == mark) {
      i++;
      if (mark == '\r' && i < bytes.size() && bytes[i] == '\n') i++;
    }
  }
  return lines;
}

// The characters of a text: UTF-8 decoded (false when it is none), or
// each byte one.
bool CharactersOf(const std::string& text, bool utf8, std::vector<char32_t>* out) {
  out->clear();
  platform::Utf8Decoder decoder;
  for (const char ch : text) {
    const uint8_t b = static_cast<uint8_t>(ch);
    if (!utf8) {
      out->push_back(b);
      continue;
    }
    char32_t c = 0;
    const platform::Utf8Decoder::Result r = decoder.Feed(b, &c);
    if (r == platform::Utf8Decoder::kInvalid) return false;
    if (r == platform::Utf8Decoder::kChar) out->push_back(c);
  }
  return !decoder.pending();
}

// A character of the output as its input's: a byte of code page 437 read
// back as UTF-8 is its glyph, a character of UTF-8 read back as code page
// 437 its byte.
char32_t Back(char32_t c, Recoding recoding) {
  if (c < 0x80 || recoding == kRecodeNone) return c;
  if (recoding == kRecodeUtf8ToCp437) return platform::Cp437Glyph(static_cast<uint8_t>(c));
  return static_cast<char32_t>(platform::Cp437FromText(c));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Recoding recoding = static_cast<Recoding>(data[0] % 3);
  const LongLines long_lines = (data[0] / 3) % 2 ? kCutLongLines : kLongLinesWhole;
  const LineRule rule = (data[0] / 6) % 2 ? kLinesUnix : kLinesDos;
  const BufferIndex buffer = (data[0] / 12) % 2 ? kFileBufferSize : 128;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

  fake::Start();
  IOResultCode();
  fake::Pc().PutFile("in", input);
  static TextFile in, out;  // big: kept out of the stack
  static Conversion conversion;
  static WholeLines whole;
  OpenForReading(in, Str("in"), rule, buffer);
  CreateForWriting(out, Str("out"), buffer);
  FUZZ_CHECK(IOResultCode() == 0, "the files open");
  SetConversion(conversion, Str("<"), Str(">"), kEscapeNone);
  SetWholeLines(whole, long_lines, recoding, Str("["));
  uint64_t lines = 0;
  while (lines <= input.size() && !AtEndOfFile(in) && !IOFailurePending()) {
    lines += ConvertWholeLines(in, out, conversion, whole, ~uint32_t{0});
  }
  const uint16_t error = IOResultCode();
  CloseFile(in);
  CloseFile(out);
  FUZZ_CHECK(IOResultCode() == 0, "the files close");
  FUZZ_CHECK(error == 0 || error == kDosInvalidData, "only a refused character fails");
  FUZZ_CHECK((error != 0) == (whole.refusal.kind != Unrecodable::kNone),
             "a refusal, and only one, fails the conversion");

  const std::vector<std::string> want = LinesOf(input, rule);
  FUZZ_CHECK(error != 0 ? lines < want.size() : lines == want.size(), "every line converted");
  if (error != 0) {
    // The refused line holds what code page 437 cannot write.
    FUZZ_CHECK(recoding == kRecodeUtf8ToCp437, "only --cp437 refuses");
    std::vector<char32_t> chars;
    bool unwritable = !CharactersOf(want[lines], true, &chars);
    for (const char32_t c : chars) unwritable = unwritable || platform::Cp437FromText(c) < 0;
    FUZZ_CHECK(unwritable, "the refused line holds a character code page 437 has no byte for");
    return 0;
  }

  // The statements, a line of the output each, gathered by input line.
  const std::string written = fake::Pc().File("out");
  size_t at = 0;
  for (const std::string& line : want) {
    std::vector<char32_t> line_chars;
    CharactersOf(line, recoding == kRecodeUtf8ToCp437, &line_chars);
    std::vector<char32_t> got;
    for (;;) {
      const size_t end = written.find("\r\n", at);
      FUZZ_CHECK(end != std::string::npos, "a statement for each line");
      const std::string statement = written.substr(at, end - at);
      at = end + 2;
      FUZZ_CHECK(statement.size() >= 2 && statement.back() == '>' &&
                     (statement[0] == '<' || statement[0] == '['),
                 "a statement is its prefix, its text and the suffix");
      std::vector<char32_t> chars;
      FUZZ_CHECK(CharactersOf(statement.substr(1, statement.size() - 2),
                              recoding == kRecodeCp437ToUtf8, &chars),
                 "the output is in its character set");
      const bool last = statement[0] == '<';
      FUZZ_CHECK(last ? chars.size() <= 255 : chars.size() == 255,
                 "255 characters a statement, the last the rest");
      FUZZ_CHECK(last || long_lines == kLongLinesWhole, "a cut line is one statement");
      for (const char32_t c : chars) got.push_back(Back(c, recoding));
      if (last) break;
    }
    if (long_lines == kCutLongLines && line_chars.size() > 255) line_chars.resize(255);
    FUZZ_CHECK(got == line_chars, "the statements print the line's characters");
    FUZZ_CHECK(line_chars.size() <= 255 || got.size() > 255 || long_lines == kCutLongLines,
               "a long line whole");
  }
  FUZZ_CHECK(at == written.size(), "nothing after the last line's statements");
  return 0;
}
