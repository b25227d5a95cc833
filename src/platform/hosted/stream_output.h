// Writing to standard output and standard error, whatever they are (a
// terminal or the console, a file, a pipe): stream_output-posix.cc and
// stream_output-win32.cc.
#ifndef LINDRA_PLATFORM_HOSTED_STREAM_OUTPUT_H_
#define LINDRA_PLATFORM_HOSTED_STREAM_OUTPUT_H_

#include <stdint.h>

#include <string_view>

namespace host {

// Writes every byte to standard output: 0, or the host's code of the
// failure (host_errors.h).  A reader that has gone away (a pipe closed by
// head) is no failure: nobody is left to tell.
uint32_t WriteStdout(std::string_view bytes);
// Writes one line of UTF-8 to standard error, or several separated by LF,
// each ended as the host ends lines (CR LF on Windows, where a console gets
// them as its characters), in one write.
void WriteStderrLine(std::string_view utf8);

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_STREAM_OUTPUT_H_
