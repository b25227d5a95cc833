// The seam through which the tests put a failing disk (testing/
// failing_disk.h, linked into the tests only) in the system's place under
// the POSIX file handles.  The program itself never calls it.
#ifndef LINDRA_PLATFORM_POSIX_FILE_TRANSFER_H_
#define LINDRA_PLATFORM_POSIX_FILE_TRANSFER_H_

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

namespace host {

// Moves up to n bytes between a handle's descriptor and data as read() or
// write() does: the bytes moved, or -1 with errno set.
using FileTransfer = ssize_t (*)(int handle, bool writing, int fd, uint8_t* data, size_t n);
// Sends every host read and write of a file through transfer; null gives
// them back to the system's read() and write().  ResetFilesForTest does
// that too.
void SetFileTransferForTest(FileTransfer transfer);

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_FILE_TRANSFER_H_
