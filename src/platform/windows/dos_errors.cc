#include "platform/windows/dos_errors.h"

#include "platform/pc.h"

namespace host {
namespace {

// Windows' codes past DOS's own that the file calls give (winerror.h's
// numbers).
constexpr uint32_t kInvalidAccess = 12;        // ERROR_INVALID_ACCESS
constexpr uint32_t kInvalidDrive = 15;         // ERROR_INVALID_DRIVE
constexpr uint32_t kCurrentDirectory = 16;     // ERROR_CURRENT_DIRECTORY
constexpr uint32_t kFirstDeviceCode = 19;      // ERROR_WRITE_PROTECT
constexpr uint32_t kLastDeviceCode = 31;       // ERROR_GEN_FAILURE
constexpr uint32_t kSharingViolation = 32;     // ERROR_SHARING_VIOLATION
constexpr uint32_t kLockViolation = 33;        // ERROR_LOCK_VIOLATION
constexpr uint32_t kHandleDiskFull = 39;       // ERROR_HANDLE_DISK_FULL
constexpr uint32_t kFileExists = 80;           // ERROR_FILE_EXISTS
constexpr uint32_t kBrokenPipe = 109;          // ERROR_BROKEN_PIPE
constexpr uint32_t kDiskFull = 112;            // ERROR_DISK_FULL
constexpr uint32_t kInvalidName = 123;         // ERROR_INVALID_NAME
constexpr uint32_t kBadPathname = 161;         // ERROR_BAD_PATHNAME
constexpr uint32_t kFilenameTooLong = 206;     // ERROR_FILENAME_EXCED_RANGE
constexpr uint32_t kNoData = 232;              // ERROR_NO_DATA (pipe closing)
constexpr uint32_t kNotADirectory = 267;       // ERROR_DIRECTORY
constexpr uint32_t kQuotaExceeded = 1295;      // ERROR_DISK_QUOTA_EXCEEDED
constexpr uint32_t kCannotResolveName = 1921;  // ERROR_CANT_RESOLVE_FILENAME
constexpr uint32_t kPrivilegeNotHeld = 1314;   // ERROR_PRIVILEGE_NOT_HELD

struct Mapping {
  uint32_t code;
  uint16_t dos;
};

constexpr Mapping kTable[] = {
    {kInvalidAccess, kDosAccessDenied},
    {kCurrentDirectory, kDosAccessDenied},
    {kInvalidDrive, kDosPathNotFound},
    {kSharingViolation, kDosAccessDenied},
    {kLockViolation, kDosAccessDenied},
    {kFileExists, kDosAccessDenied},
    {kPrivilegeNotHeld, kDosAccessDenied},
    {kHandleDiskFull, kDosDiskFull},
    {kDiskFull, kDosDiskFull},
    {kQuotaExceeded, kDosDiskFull},
    {kBrokenPipe, kDosWriteFault},
    {kNoData, kDosWriteFault},
    {kInvalidName, kDosPathNotFound},
    {kBadPathname, kDosPathNotFound},
    {kFilenameTooLong, kDosPathNotFound},
    {kNotADirectory, kDosPathNotFound},
    {kCannotResolveName, kDosPathNotFound},
};

}  // namespace

uint16_t DosErrorFromWindows(uint32_t code) {
  // DOS's own numbers that the program reports as they are; its others
  // (1 invalid function, 6 invalid handle, 8 not enough memory, ...) would
  // be exit codes of no meaning, 1 that of a usage error.
  if (code >= kDosFileNotFound && code <= kDosAccessDenied) return static_cast<uint16_t>(code);
  // DOS's critical-error codes are Windows' device codes less 19.
  if (code >= kFirstDeviceCode && code <= kLastDeviceCode) {
    return static_cast<uint16_t>(kDosDeviceError + (code - kFirstDeviceCode));
  }
  for (const Mapping& m : kTable) {
    if (m.code == code) return m.dos;
  }
  return kDosGeneralFailure;
}

}  // namespace host
