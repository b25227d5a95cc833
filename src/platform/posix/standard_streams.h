// The program's standard input, output and error: kept open from the start,
// so that no file the program opens takes the number of one.
#ifndef LINDRA_PLATFORM_POSIX_STANDARD_STREAMS_H_
#define LINDRA_PLATFORM_POSIX_STANDARD_STREAMS_H_

namespace host {

// Puts /dev/null in the place of each of descriptors 0, 1 and 2 that is
// closed, so that a file the program opens later never takes the number of
// a standard stream and gets what is written there.  0, or the errno of
// the open that failed.
int OpenClosedStandardStreams();
// Whether descriptor fd (0, 1 or 2) was closed when the program started,
// as OpenClosedStandardStreams found it: the program does not use the
// stand-in as the stream.
bool StandardStreamWasClosed(int fd);

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_STANDARD_STREAMS_H_
