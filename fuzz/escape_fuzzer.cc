// Fuzzes the escaping of a line inside a style's string literal (the run
// time's WriteEscaped and EndEscaped, as lindra-batch's conversions use
// them): the first byte picks the escaping, the second where the line is
// cut in two pieces (a conversion may escape a line in pieces), the rest is
// the line (at most 255 bytes; a line holds no Ctrl-Z).  The escaped line,
// between the literal's opening and closing quote, must read back as the
// line by the language's own rules, hold no byte that its literal cannot
// (PPL: a lone ", where a pair stands for one; Pascal: a lone ' or a
// control code inside the quotes, which stands outside them as #nn in
// decimal), and take no more than EscapedMost.  Without escaping the line
// is copied as it stands.
#include <stdint.h>

#include <string>

#include "fuzz/fuzz_check.h"
#include "runtime/escape.h"

namespace {

bool IsControl(unsigned char b) { return b < 0x20 || b == 0x7F; }

// A PPL literal's text (between its quotes) read back.
std::string ReadPpl(const std::string& text) {
  std::string line;
  for (size_t i = 0; i < text.size(); i++) {
    if (text[i] == '"') {
      FUZZ_CHECK(i + 1 < text.size() && text[i + 1] == '"', "a lone \" inside a PPL literal");
      i++;
    }
    line += text[i];
  }
  return line;
}

// A Pascal string constant, the opening quote and text and closing quote,
// read back: literals and #nn, side by side.
std::string ReadPascal(const std::string& source) {
  std::string line;
  size_t i = 0;
  while (i < source.size()) {
    if (source[i] == '#') {
      i++;
      unsigned value = 0, digits = 0;
      while (i < source.size() && source[i] >= '0' && source[i] <= '9') {
        value = value * 10 + static_cast<unsigned>(source[i] - '0');
        i++;
        digits++;
      }
      FUZZ_CHECK(digits > 0 && digits <= 3 && value < 256, "a #nn of 1 to 3 digits");
      FUZZ_CHECK(IsControl(static_cast<unsigned char>(value)), "#nn only for a control code");
      line += static_cast<char>(value);
      continue;
    }
    FUZZ_CHECK(source[i] == '\'', "a literal or a #nn, nothing between them");
    i++;
    for (;;) {
      FUZZ_CHECK(i < source.size(), "every literal closed");
      const unsigned char b = static_cast<unsigned char>(source[i]);
      if (b == '\'') {
        if (i + 1 < source.size() && source[i + 1] == '\'') {
          line += '\'';
          i += 2;
          continue;
        }
        i++;
        break;
      }
      FUZZ_CHECK(!IsControl(b), "no control code inside the quotes");
      line += static_cast<char>(b);
      i++;
    }
  }
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const Escaping escaping = static_cast<Escaping>(data[0] % 3);
  std::string line(reinterpret_cast<const char*>(data + 2), size - 2 < 255 ? size - 2 : 255);
  for (char& c : line) {
    if (c == 0x1A) c = 'Z';
  }
  const size_t cut = line.empty() ? 0 : data[1] % (line.size() + 1);
  // Room for the bytes that the escaping may read past the line.
  std::string padded = line + std::string(16, '\0');
  const uint8_t* from = reinterpret_cast<const uint8_t*>(padded.data());
  FUZZ_CHECK(NeedsEscape(from, static_cast<uint32_t>(line.size()), escaping) ==
                 (escaping == kEscapePpl     ? line.find('"') != std::string::npos
                  : escaping == kEscapePascal ? [&] {
                      for (const char c : line) {
                        if (c == '\'' || IsControl(static_cast<unsigned char>(c))) return true;
                      }
                      return false;
                    }()
                                              : false),
             "NeedsEscape sees each byte that needs it, and only those");
  uint8_t out[EscapedMost(255)];
  bool outside = false;
  uint8_t* to = WriteEscaped(out, from, static_cast<uint32_t>(cut), escaping, &outside);
  to = WriteEscaped(to, from + cut, static_cast<uint32_t>(line.size() - cut), escaping, &outside);
  to = EndEscaped(to, &outside);
  FUZZ_CHECK(!outside, "the quotes open again at the end");
  const size_t n = static_cast<size_t>(to - out);
  FUZZ_CHECK(n <= EscapedMost(static_cast<uint32_t>(line.size())), "within EscapedMost");
  const std::string text(reinterpret_cast<const char*>(out), n);
  switch (escaping) {
    case kEscapeNone:
      FUZZ_CHECK(text == line, "copied as it stands");
      break;
    case kEscapePpl:
      FUZZ_CHECK(ReadPpl(text) == line, "the PPL literal reads back as the line");
      break;
    case kEscapePascal:
      FUZZ_CHECK(ReadPascal("'" + text + "'") == line,
                 "the Pascal constant reads back as the line");
      break;
  }
  return 0;
}
