/*
 * Turns a host errno into a DOS error number by searching a constant table from the top.
 */
#include "platform/posix/dos_errors.h"

#include <errno.h>

#include "platform/pc.h"

namespace host {
namespace {

struct ErrnoMapping {
  int error;
  uint16_t dos;
};

// Several errno values share one DOS number, so the way back is lost. An errno belongs here once,
// since the search stops at the first match. EIO gives what the fallback gives as well.
constexpr ErrnoMapping kErrnoTable[] = {
    {ENOENT, kDosFileNotFound},  {ENOTDIR, kDosPathNotFound},    {ENAMETOOLONG, kDosPathNotFound},
    {ELOOP, kDosPathNotFound},   {EMFILE, kDosTooManyOpenFiles}, {ENFILE, kDosTooManyOpenFiles},
    {EACCES, kDosAccessDenied},  {EPERM, kDosAccessDenied},      {EISDIR, kDosAccessDenied},
    {ETXTBSY, kDosAccessDenied}, {EEXIST, kDosAccessDenied},     {ENOSPC, kDosDiskFull},
    {EDQUOT, kDosDiskFull},      {EFBIG, kDosDiskFull},          {EROFS, kDosWriteProtected},
    {ENXIO, kDosDriveNotReady},  {ENODEV, kDosDriveNotReady},    {EPIPE, kDosWriteFault},
    {EIO, kDosGeneralFailure},
};

}  // namespace

uint16_t DosErrorFromErrno(int error) {
  for (const ErrnoMapping& m : kErrnoTable) {
    if (m.error == error) return m.dos;
  }
  return kDosGeneralFailure;
}

}  // namespace host
