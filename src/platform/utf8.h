// UTF-8, the form in which terminals and pipes carry characters: decoding
// one byte at a time and encoding one character.  Freestanding, so that
// every host compiles it.
#ifndef LINDRA_PLATFORM_UTF8_H_
#define LINDRA_PLATFORM_UTF8_H_

#include <stdint.h>

namespace platform {

// The largest number of bytes that one character takes.
constexpr int kMaxUtf8Bytes = 4;

// Writes the UTF-8 form of c to out (room for kMaxUtf8Bytes) and returns its
// length.  Nothing that is no Unicode scalar value is written: a surrogate or
// a value past U+10FFFF becomes U+FFFD.
int EncodeUtf8(char32_t c, uint8_t* out);

// Decodes UTF-8 one byte at a time.
class Utf8Decoder {
 public:
  enum Result { kMore, kChar, kInvalid };
  // kChar: *c holds a whole character.  kInvalid: the bytes so far form no
  // character (an invalid or unfinished sequence; the decoder starts afresh,
  // and a byte that may begin a new sequence is fed again by the caller).
  // Only a byte that cut a pending sequence short is left untaken: after
  // kInvalid with pending() true before the call and a byte that is no
  // continuation byte (10xxxxxx), feed that byte again.  An overlong form, a
  // surrogate or a value past U+10FFFF is refused at the first byte that
  // shows it.
  Result Feed(uint8_t byte, char32_t* c);
  bool pending() const { return need_ > 0; }
  void Reset() { need_ = 0; }

 private:
  char32_t value_ = 0;
  int need_ = 0;
  char32_t min_ = 0;
};

}  // namespace platform

#endif  // LINDRA_PLATFORM_UTF8_H_
