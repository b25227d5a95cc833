// Code page 437, the PC's character set, and its Unicode forms: what every
// host needs to show a character byte, and to take a typed character as the
// byte that stands for it.  Freestanding, so that every host compiles it.
#ifndef LINDRA_PLATFORM_CP437_H_
#define LINDRA_PLATFORM_CP437_H_

#include <stdint.h>

namespace platform {

// The glyph of every byte as the PC's screen shows it: 00h a blank, 01h-1Fh
// the graphic symbols, 7Fh U+2302.
char32_t Cp437Glyph(uint8_t byte);

// The byte whose glyph is c, or -1 when code page 437 has none.  ASCII maps to
// itself, so control characters come back as their own bytes.
int Cp437FromUnicode(char32_t c);

// The byte that stands for c in a text of code page 437 (lindra-batch's
// --cp437): ASCII, the control codes among it, as itself, and the
// characters of 80h-FFh by the table; -1 for any other character.  A glyph
// of a control code (U+263A for 01h) is none: in text 01h is a control code,
// not the glyph.
int Cp437FromText(char32_t c);

// Why a typed character cannot be taken.
enum class Cp437Refusal {
  kNone,
  kNoForm,        // code page 437 has no such character
  kControlGlyph,  // the glyph of a control code (01h-1Fh, 7Fh): as a key it
                  // would act as that code (Enter, Esc, ...), as a name's
                  // byte it would not reach the file system as the glyph
};

// The key of a character the user typed (a Unicode code point, as a
// terminal's UTF-8 or a console's UTF-16 gives it): its byte, when that byte
// stands for exactly that character; a control code (00h-1Fh, 7Fh) as
// itself, the editing key it is.  Otherwise -1, and *why (when given) says
// which rule refused it: the character cannot be stored as typed.
int Cp437FromTyped(char32_t c, Cp437Refusal* why = nullptr);

}  // namespace platform

#endif  // LINDRA_PLATFORM_CP437_H_
