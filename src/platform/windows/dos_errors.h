// Windows' error codes as the DOS error numbers that the program reports.
// Plain C++ without <windows.h>, so that it is tested on the build machine.
#ifndef LINDRA_PLATFORM_WINDOWS_DOS_ERRORS_H_
#define LINDRA_PLATFORM_WINDOWS_DOS_ERRORS_H_

#include <stdint.h>

namespace host {

// Windows' codes 2-5 are DOS's own numbers already (2 file not found,
// 3 path not found, 4 too many open files, 5 access denied); an invalid
// drive is "path not found", an access that Windows refuses otherwise 5;
// its device failures 19-31 are DOS's critical errors, reported as 150 and
// up; a full disk is 101, a broken pipe a write fault (160), a name that
// Windows cannot take "path not found" (3); anything else, also DOS's own
// numbers that no exit code stands for (1 invalid function, 6 invalid
// handle, ...), a general failure (162).
uint16_t DosErrorFromWindows(uint32_t code);

}  // namespace host

#endif  // LINDRA_PLATFORM_WINDOWS_DOS_ERRORS_H_
