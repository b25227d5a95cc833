#include "batch/character_sets.h"

#include <stdio.h>

#include "batch/batch.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

namespace batch {

std::string RecodingName(Recoding recoding) {
  switch (recoding) {
    case kRecodeUtf8ToCp437:
      return "UTF-8 to CP437";
    case kRecodeCp437ToUtf8:
      return "CP437 to UTF-8";
    case kRecodeNone:
      break;
  }
  return "";
}

std::string RefusalReason(const Unrecodable& refusal) {
  if (refusal.kind == Unrecodable::kNotUtf8) {
    std::string bytes;
    for (uint8_t i = 0; i < refusal.length; i++) {
      char code[5];
      snprintf(code, sizeof code, "\\x%02X", refusal.bytes[i]);
      bytes += code;
    }
    return bytes + " is not UTF-8";
  }
  uint8_t utf8[platform::kMaxUtf8Bytes];
  const int n = platform::EncodeUtf8(refusal.c, utf8);
  char code_point[16];
  snprintf(code_point, sizeof code_point, "U+%04X", static_cast<unsigned>(refusal.c));
  const std::string character =
      "'" + Shown(std::string(reinterpret_cast<char*>(utf8), n)) + "' (" + code_point + ")";
  // A glyph that the PC shows for a control code is no character of a
  // text: its byte would act as that code.
  const int glyph_of = platform::Cp437FromUnicode(refusal.c);
  if (glyph_of >= 0) {
    char control[16];
    snprintf(control, sizeof control, "%02Xh", static_cast<unsigned>(glyph_of));
    return character + " is in code page 437 only the glyph of the control code " + control;
  }
  return character + " has no code page 437 form";
}

void Utf8Inputs::Judge(const std::string& input, const uint8_t* bytes, uint32_t n) {
  if (IsUtf8BeyondAscii(bytes, n)) names_.push_back(input);
}

std::string Utf8Inputs::Notice() const {
  if (names_.empty()) return "";
  const size_t others = names_.size() - 1;
  std::string who = Shown(names_[0]);
  if (others == 1) who += " and 1 other input";
  if (others > 1) who += " and " + std::to_string(others) + " other inputs";
  const char* it = others == 0 ? "it" : "them";
  return who + (others == 0 ? " holds" : " hold") +
         " UTF-8 text, which the board shows as other characters; --cp437 writes " + it +
         " in code page 437, as the board shows " + it;
}

}  // namespace batch
