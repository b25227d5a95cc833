#include "platform/shown_name.h"

#include "platform/utf8.h"

namespace platform {
namespace {

bool IsControlCode(uint8_t b) { return b < 0x20 || b == 0x7F; }

// The characters of more than one byte that are shown by their bytes: the
// 8-bit controls, and the format characters that show nothing of their own
// or turn the text around them (a zero-width space, the direction marks,
// embeddings, overrides and isolates, the byte order mark).
bool IsHidden(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

class Shower {
 public:
  Shower(PutShownByte put, void* context) : put_(put), context_(context) {}
  void Byte(uint8_t b) { put_(context_, b); }
  void Escaped(uint8_t b) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    Byte('\\');
    Byte('x');
    Byte(static_cast<uint8_t>(kDigits[b >> 4]));
    Byte(static_cast<uint8_t>(kDigits[b & 0x0F]));
  }
  void Bytes(const uint8_t* from, uint32_t n, bool escaped) {
    for (uint32_t i = 0; i < n; i++) {
      if (escaped) {
        Escaped(from[i]);
      } else {
        Byte(from[i]);
      }
    }
  }

 private:
  PutShownByte put_;
  void* context_;
};

}  // namespace

void ShowName(const uint8_t* name, uint32_t n, NameText text, PutShownByte put, void* context) {
  Shower shower(put, context);
  if (text == NameText::kCp437) {
    for (uint32_t i = 0; i < n; i++) {
      if (IsControlCode(name[i])) {
        shower.Escaped(name[i]);
      } else {
        shower.Byte(name[i]);
      }
    }
    return;
  }
  Utf8Decoder decoder;
  uint32_t start = 0;  // the first byte of the character being decoded
  for (uint32_t i = 0; i < n; i++) {
    const uint8_t b = name[i];
    const bool was_pending = decoder.pending();
    if (!was_pending) start = i;
    char32_t c;
    switch (decoder.Feed(b, &c)) {
      case Utf8Decoder::kMore:
        break;
      case Utf8Decoder::kChar:
        shower.Bytes(name + start, i + 1 - start, c < 0x80 ? IsControlCode(b) : IsHidden(c));
        break;
      case Utf8Decoder::kInvalid:
        // The bytes so far are no character; a byte that cut them short
        // may begin one of its own.
        if (was_pending && (b & 0xC0) != 0x80) {
          shower.Bytes(name + start, i - start, true);
          i--;
        } else {
          shower.Bytes(name + start, i + 1 - start, true);
        }
        break;
    }
  }
  if (decoder.pending()) shower.Bytes(name + start, n - start, true);
}

}  // namespace platform
