// Text in Windows' own form, UTF-16, and back: file names, Windows' texts
// (its reasons, the arguments) as UTF-8.  Plain C++ without
// <windows.h>, so that it is tested on the build machine.
#ifndef LINDRA_PLATFORM_WINDOWS_WIDE_TEXT_H_
#define LINDRA_PLATFORM_WINDOWS_WIDE_TEXT_H_

#include <stdint.h>

#include <string>
#include <string_view>

namespace host {

// UTF-16 as UTF-8; a half of a surrogate pair on its own becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-8 as UTF-16; bytes that are no UTF-8 become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace host

#endif  // LINDRA_PLATFORM_WINDOWS_WIDE_TEXT_H_
