// How a name, or a line the user typed, is shown in a message on standard
// error or on the screen, the same for every program and host: as it came,
// but for the bytes that a terminal would act on or that would hide or
// reorder what the message says, which are written as \xHH, two hex digits
// of each of their bytes:
//  - the control codes 00h-1Fh and 7Fh;
//  - the 8-bit controls, as bytes 80h-9Fh or as U+0080-U+009F;
//  - the invisible and the direction format characters U+200B-U+200F,
//    U+202A-U+202E, U+2066-U+2069 and U+FEFF;
//  - in UTF-8 text, every byte that is not part of a UTF-8 character (an
//    overlong form or a surrogate is none).
// Everything else is copied as it stands.  Freestanding, so that every host
// compiles it.
#ifndef LINDRA_PLATFORM_SHOWN_NAME_H_
#define LINDRA_PLATFORM_SHOWN_NAME_H_

#include <stdint.h>

namespace platform {

// What the bytes of a name are: UTF-8, as on the hosts whose files and
// terminals hold it, or code page 437 as on DOS, whose bytes 80h-FFh are all
// characters and only 00h-1Fh and 7Fh are control codes.
enum class NameText { kUtf8, kCp437 };

// The most bytes that ShowName makes of n bytes.
constexpr uint32_t ShownMost(uint32_t n) { return 4 * n; }

// Hands the bytes of the shown form of the n bytes at name, one at a time,
// to put, with context as its first argument.
using PutShownByte = void (*)(void* context, uint8_t byte);
void ShowName(const uint8_t* name, uint32_t n, NameText text, PutShownByte put, void* context);

}  // namespace platform

#endif  // LINDRA_PLATFORM_SHOWN_NAME_H_
