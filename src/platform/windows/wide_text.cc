/*
 * Converts between UTF-16 and UTF-8 one character at a time, putting U+FFFD for broken input
 * instead of failing. Surrogate pairs are joined and split here; the UTF-8 side is left to
 * AppendUtf8 and to Utf8Decoder, which keeps its state from byte to byte.
 */
#include "platform/windows/wide_text.h"

#include "platform/hosted/utf8_text.h"
#include "platform/utf8.h"

namespace host {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(char32_t c, std::u16string& out) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
    return;
  }
  // U+1F600 leaves 0xF600 here: its upper ten bits give 0xD83D, its lower ten 0xDE00.
  c -= 0x10000;
  out += static_cast<char16_t>(0xD800 + (c >> 10));
  out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

}  // namespace

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); i++) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // ++i also consumes the low half, which would otherwise come round again as a lone
      // surrogate.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(c, out);
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  platform::Utf8Decoder decoder;
  for (size_t i = 0; i < text.size(); i++) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    const bool was_pending = decoder.pending();
    char32_t c;
    switch (decoder.Feed(byte, &c)) {
      case platform::Utf8Decoder::kMore:
        break;
      case platform::Utf8Decoder::kChar:
        AppendUtf16(c, out);
        break;
      case platform::Utf8Decoder::kInvalid:
        out += static_cast<char16_t>(kReplacement);
        // A byte that cut a sequence short begins the next character.
        if (was_pending && (byte & 0xC0) != 0x80) i--;
        break;
    }
  }
  // Text that ends inside a sequence gets one replacement for the whole unfinished part.
  if (decoder.pending()) out += static_cast<char16_t>(kReplacement);
  return out;
}

}  // namespace host
