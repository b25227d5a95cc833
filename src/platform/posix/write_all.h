// Writing a whole buffer to a descriptor.
#ifndef LINDRA_PLATFORM_POSIX_WRITE_ALL_H_
#define LINDRA_PLATFORM_POSIX_WRITE_ALL_H_

#include <stddef.h>

#include <string_view>

namespace host {

// Writes all of bytes, through interrupted and partial writes.  A terminal
// may share its open file with a non-blocking standard input, so a full
// buffer is waited out rather than taken as an error.  False when the
// descriptor fails for good (the terminal or the pipe is gone).
bool WriteAll(int fd, std::string_view bytes);

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_WRITE_ALL_H_
