// The program's standard input, output and error: kept open from the start,
// and known again when a name that the user gives leads to one of them.
#ifndef LINDRA_PLATFORM_POSIX_STANDARD_STREAMS_H_
#define LINDRA_PLATFORM_POSIX_STANDARD_STREAMS_H_

#include <sys/stat.h>

#include "platform/held_files.h"

namespace host {

// Puts /dev/null in the place of each of descriptors 0, 1 and 2 that is
// closed, so that a file the program opens later never takes the number of
// a standard stream and gets what is written there.  0, or the errno of
// the open that failed.
int OpenClosedStandardStreams();

// Whether the file open on fd (whose fstat is st) is one of the program's
// standard streams, by whatever name it was opened; *stream tells which.  A
// file, a pipe or a FIFO is the stream it is the same file as (device and
// inode); a terminal is standard output or input when it is the same
// terminal, also through /dev/tty; another device such as /dev/null holds
// nothing that writing to it could spoil, and is none of them.
bool IsStandardStream(int fd, const struct stat& st, platform::Holder* stream);

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_STANDARD_STREAMS_H_
