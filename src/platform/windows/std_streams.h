// Standard output and standard error, whether they are the console, a file
// or a pipe.
#ifndef LINDRA_PLATFORM_WINDOWS_STD_STREAMS_H_
#define LINDRA_PLATFORM_WINDOWS_STD_STREAMS_H_

#include <stdint.h>
#include <windows.h>

#include <string>
#include <string_view>

namespace host {

// Writes every byte to standard output; false and *error (Windows' code)
// when that fails.  A reader that has gone away is no failure: nobody is
// left to tell.
bool WriteStdout(std::string_view bytes, DWORD* error);
// Writes one line (UTF-8) to standard error, ended as Windows ends lines
// (CR LF); a console gets it as its characters, a file or a pipe as the
// UTF-8 bytes.
void WriteStderrLine(std::string_view utf8);
// One line on standard error: "lindra: " and the text.
void TellOnStderr(const std::u16string& text);

}  // namespace host

#endif  // LINDRA_PLATFORM_WINDOWS_STD_STREAMS_H_
