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

// Hands the n bytes at from to put as they are, or each as \xHH.
void Put(const uint8_t* from, uint32_t n, bool escaped, PutShownByte put, void* context) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (uint32_t i = 0; i < n; i++) {
    const uint8_t b = from[i];
    const uint8_t hex[] = {'\\', 'x', static_cast<uint8_t>(kDigits[b >> 4]),
                           static_cast<uint8_t>(kDigits[b & 0x0F])};
    const uint8_t* shown = escaped ? hex : &b;
    for (int k = 0; k < (escaped ? 4 : 1); k++) put(context, shown[k]);
  }
}

}  // namespace

void ShowName(const uint8_t* name, uint32_t n, NameText text, PutShownByte put, void* context) {
  if (text == NameText::kCp437) {
    for (uint32_t i = 0; i < n; i++) Put(name + i, 1, IsControlCode(name[i]), put, context);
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
        Put(name + start, i + 1 - start, c < 0x80 ? IsControlCode(b) : IsHidden(c), put, context);
        break;
      case Utf8Decoder::kInvalid:
        // The bytes so far are no character; a byte that cut them short
        // may begin one of its own.
        if (was_pending && (b & 0xC0) != 0x80) {
          Put(name + start, i - start, true, put, context);
          i--;
        } else {
          Put(name + start, i + 1 - start, true, put, context);
        }
        break;
    }
  }
  if (decoder.pending()) Put(name + start, n - start, true, put, context);
}

}  // namespace platform
