// Code page 437 and its Unicode forms.
#ifndef LINDRA_PLATFORM_POSIX_CP437_H_
#define LINDRA_PLATFORM_POSIX_CP437_H_

#include <stdint.h>

#include <string>

namespace host {

// The glyph of every byte as the PC's screen shows it: 00h a blank, 01h-1Fh
// the graphic symbols, 7Fh U+2302.
char32_t Cp437Glyph(uint8_t byte);
// The byte whose glyph is c, or -1 when code page 437 has none.  ASCII maps to
// itself, so control characters come back as their own bytes.
int Cp437FromUnicode(char32_t c);
void AppendUtf8(char32_t c, std::string& out);
// A file name for the host: ASCII as it is, 80h-FFh as their glyphs, UTF-8.
std::string Cp437NameToUtf8(const uint8_t* name, int length);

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

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_CP437_H_
