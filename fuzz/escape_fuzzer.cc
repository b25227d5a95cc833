// Fuzzes the escaping of a line inside a style's string literal: the first
// byte picks the style's escaping, the rest is the line (at most 255 bytes;
// a line holds no Ctrl-Z).  The escaped line, between the literal's opening
// and closing quote, must read back as the line by the language's own
// rules, and hold no byte that its literal cannot: PPL a lone " (a pair
// stands for one), Pascal a lone ' or a control code inside the quotes
// (a control code stands outside them as #nn, in decimal).  Without
// escaping the line is copied as it stands.
#include <stdint.h>

#include <string>

#include "batch/line_adapter.h"
#include "fuzz/fuzz_check.h"

namespace {

using batch::EscapeTable;
using batch::Escaping;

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
  if (size == 0) return 0;
  const Escaping escaping = static_cast<Escaping>(data[0] % 3);
  std::string line(reinterpret_cast<const char*>(data + 1), size - 1 < 255 ? size - 1 : 255);
  for (char& c : line) {
    if (c == 0x1A) c = 'Z';
  }
  static EscapeTable tables[3];
  static bool made = false;
  if (!made) {
    for (int k = 0; k < 3; k++) batch::MakeEscapeTable(static_cast<Escaping>(k), &tables[k]);
    made = true;
  }
  const EscapeTable& table = tables[static_cast<int>(escaping)];
  uint8_t out[255 * EscapeTable::kLongest];
  const unsigned n = batch::EscapeLine(table, reinterpret_cast<const uint8_t*>(line.data()),
                                       static_cast<unsigned>(line.size()), out);
  FUZZ_CHECK(n <= line.size() * EscapeTable::kLongest, "room enough");
  const std::string text(reinterpret_cast<const char*>(out), n);
  switch (escaping) {
    case Escaping::kNone:
      FUZZ_CHECK(text == line, "copied as it stands");
      break;
    case Escaping::kPpl:
      FUZZ_CHECK(ReadPpl(text) == line, "the PPL literal reads back as the line");
      break;
    case Escaping::kPascal:
      FUZZ_CHECK(ReadPascal("'" + text + "'") == line,
                 "the Pascal constant reads back as the line");
      break;
  }
  return 0;
}
