/*
 * Replaces the system's read and write with a version that charges the bytes moved to one global
 * fault. SetFileFaultForTest stores the fault and installs FailingTransfer, and each matching
 * transfer then uses up part of bytes_left until the errno is returned.
 */
#include "platform/posix/testing/failing_disk.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>

#include "platform/posix/file_transfer.h"

namespace host {
namespace {

struct Fault {
  int handle = kAnyFileHandle;
  FileFaultOp op = FileFaultOp::kRead;
  long bytes_left = 0;
  int error = 0;
};

Fault g_fault;

bool Applies(int handle, bool writing) {
  if (g_fault.op != (writing ? FileFaultOp::kWrite : FileFaultOp::kRead)) return false;
  return g_fault.handle == kAnyFileHandle || g_fault.handle == handle;
}

// The system's read() or write() of as many bytes as the fault lets through;
// none left fails with the fault's errno.
ssize_t FailingTransfer(int handle, bool writing, int fd, uint8_t* data, size_t n) {
  if (!Applies(handle, writing)) return writing ? write(fd, data, n) : read(fd, data, n);
  // A negative allowance counts as 0 before the cast, which would make it huge. With 10 bytes
  // left, a request for 64 moves 10 and the next one fails.
  size_t allowed = std::min(n, static_cast<size_t>(std::max(0L, g_fault.bytes_left)));
  if (allowed == 0 && n > 0) {
    errno = g_fault.error;
    return -1;
  }
  ssize_t moved = writing ? write(fd, data, allowed) : read(fd, data, allowed);
  // Charges what really moved, so a short or failed system call does not use up the allowance.
  if (moved > 0) g_fault.bytes_left -= moved;
  return moved;
}

}  // namespace

void SetFileFaultForTest(int handle, FileFaultOp op, long after_bytes, int error) {
  g_fault = Fault{handle, op, after_bytes, error};
  SetFileTransferForTest(error != 0 ? FailingTransfer : nullptr);
}

}  // namespace host
