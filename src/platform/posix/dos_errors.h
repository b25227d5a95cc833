// DOS error numbers for the host's errno values: one table for every call.
#ifndef LINDRA_PLATFORM_POSIX_DOS_ERRORS_H_
#define LINDRA_PLATFORM_POSIX_DOS_ERRORS_H_

#include <stdint.h>

namespace host {

// Anything not listed is a general failure (162).
uint16_t DosErrorFromErrno(int error);

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_DOS_ERRORS_H_
