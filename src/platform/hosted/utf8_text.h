// Text for the terminal and the file system: code page 437 bytes and
// characters as UTF-8 strings.
#ifndef LINDRA_PLATFORM_HOSTED_UTF8_TEXT_H_
#define LINDRA_PLATFORM_HOSTED_UTF8_TEXT_H_

#include <stdint.h>

#include <string>

namespace host {

// Appends the UTF-8 form of c (U+FFFD for a value that is no character).
void AppendUtf8(char32_t c, std::string& out);
// A file name for the host: ASCII as it is, 80h-FFh as their glyphs, UTF-8.
std::string Cp437NameToUtf8(const uint8_t* name, int length);

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_UTF8_TEXT_H_
