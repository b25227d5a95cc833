// A failing disk for the tests: host reads or writes of files stop as on a
// broken or filling disk.  It plugs into the file layer's transfer seam
// (file_transfer.h) and is linked into the tests only, never into the program.
#ifndef LINDRA_PLATFORM_POSIX_TESTING_FAILING_DISK_H_
#define LINDRA_PLATFORM_POSIX_TESTING_FAILING_DISK_H_

namespace host {

// Which host transfers a test fault applies to.
enum class FileFaultOp { kRead, kWrite };
// A handle argument of SetFileFaultForTest that matches every handle.
inline constexpr int kAnyFileHandle = -1;

// Makes host transfers fail as a broken disk would: once after_bytes more
// bytes have passed through host reads (or writes) of that handle, every
// further one fails with the errno `error`.  A transfer that would cross the
// limit moves only the bytes up to it first, so a write is cut short as on a
// filling disk.  One fault at a time; error 0 removes it, and so does
// ResetFilesForTest.
void SetFileFaultForTest(int handle, FileFaultOp op, long after_bytes, int error);

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_TESTING_FAILING_DISK_H_
