/*
 * Treats a host error code as an errno and gives its DOS error number or strerror text.
 */
#include <string.h>

#include "platform/hosted/host_errors.h"
#include "platform/posix/dos_errors.h"

namespace host {

uint16_t DosErrorOfHostCode(uint32_t code) { return DosErrorFromErrno(static_cast<int>(code)); }

std::string HostReason(uint32_t code) { return strerror(static_cast<int>(code)); }

}  // namespace host
