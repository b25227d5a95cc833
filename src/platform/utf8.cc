#include "platform/utf8.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCode = 0x10FFFF;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

uint8_t Byte(char32_t bits) { return static_cast<uint8_t>(bits); }

}  // namespace

int EncodeUtf8(char32_t c, uint8_t* out) {
  if (c > kMaxCode || IsSurrogate(c)) c = kReplacement;
  if (c < 0x80) {
    out[0] = Byte(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = Byte(0xC0 | (c >> 6));
    out[1] = Byte(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = Byte(0xE0 | (c >> 12));
    out[1] = Byte(0x80 | ((c >> 6) & 0x3F));
    out[2] = Byte(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = Byte(0xF0 | (c >> 18));
  out[1] = Byte(0x80 | ((c >> 12) & 0x3F));
  out[2] = Byte(0x80 | ((c >> 6) & 0x3F));
  out[3] = Byte(0x80 | (c & 0x3F));
  return 4;
}

// A sequence is refused as soon as its bytes so far can only lead to an
// overlong form, a surrogate or a value past U+10FFFF, so a bad sequence
// never swallows the bytes that follow it.
Utf8Decoder::Result Utf8Decoder::Feed(uint8_t byte, char32_t* c) {
  if (need_ == 0) {
    if (byte < 0x80) {
      *c = byte;
      return kChar;
    }
    if (byte >= 0xC0 && byte < 0xE0) {
      value_ = byte & 0x1F, need_ = 1, min_ = 0x80;
    } else if (byte >= 0xE0 && byte < 0xF0) {
      value_ = byte & 0x0F, need_ = 2, min_ = 0x800;
    } else if (byte >= 0xF0 && byte < 0xF8) {
      value_ = byte & 0x07, need_ = 3, min_ = 0x10000;
    } else {
      return kInvalid;  // a continuation byte, or no lead byte at all
    }
  } else {
    if ((byte & 0xC0) != 0x80) {
      need_ = 0;
      return kInvalid;  // byte not taken: the caller feeds it again
    }
    value_ = (value_ << 6) | (byte & 0x3F);
    need_--;
  }
  // The values that the bytes so far can still become.
  const int shift = 6 * need_;
  const char32_t low = value_ << shift;
  const char32_t high = low | ((char32_t{1} << shift) - 1);
  if (high < min_ || low > kMaxCode || (low >= 0xD800 && high <= 0xDFFF)) {
    need_ = 0;
    return kInvalid;
  }
  if (need_ > 0) return kMore;
  *c = value_;
  return kChar;
}

}  // namespace platform
