// The host's own failure codes (errno on POSIX, Windows' error codes on
// Windows): the DOS error number for one, and the host's text for it.
// host_errors-posix.cc and host_errors-win32.cc.
#ifndef LINDRA_PLATFORM_HOSTED_HOST_ERRORS_H_
#define LINDRA_PLATFORM_HOSTED_HOST_ERRORS_H_

#include <stdint.h>

#include <string>

namespace host {

uint16_t DosErrorOfHostCode(uint32_t code);
// The host's reason, as UTF-8 without a line end ("No space left on
// device").
std::string HostReason(uint32_t code);

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_HOST_ERRORS_H_
