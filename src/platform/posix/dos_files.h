// DOS file handles on POSIX files.  A handle buffers up to 64 KiB on the
// host, as DOS's disk buffers did, so a file costs one system call per
// 64 KiB, whatever the size of the program's own reads and writes; a read
// or write of a whole 64 KiB block goes straight to the system.  Errors
// are DOS error numbers; a failure is reported by the call it belongs to or,
// for buffered output, at the latest by Close.
#ifndef LINDRA_PLATFORM_POSIX_DOS_FILES_H_
#define LINDRA_PLATFORM_POSIX_DOS_FILES_H_

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <string>

namespace host {

// The DOS error number for a host errno (one table for every call).
uint16_t DosErrorFromErrno(int error);

// Opens an existing file read-only (a directory is access denied, 5).
uint16_t FileOpen(const std::string& name, uint16_t* handle);
// Creates a file or empties an existing one.  A file that the program holds
// (platform/held_files.h: one that a handle of it has open, an input of the
// run, one of its standard streams; the same device and inode, so also
// through a link or /proc/self/fd; a terminal also through /dev/tty) is not
// emptied: that is access denied, 5, with the cause as the last failure.  A
// character device that is no terminal, such as /dev/null, keeps nothing to
// spoil and may be the output all the same.
uint16_t FileCreate(const std::string& name, uint16_t* handle);

// For a program that names all its inputs at once: holds the file that
// name reaches now (following links) as an input of the run until the
// program ends, so that no output is created over it, whatever handles are
// open.  0, or the DOS error number of a name that reaches no file.
uint16_t FileHoldInput(const std::string& name);
// Whether an output may be created or put in place at name: 0 when name
// reaches no file yet or one that the program does not hold; access denied,
// 5, with the cause as the last failure, when it holds it.  For an output
// that is written elsewhere first and renamed to name; FileCreate makes
// the same check itself.
uint16_t FileCheckOutput(const std::string& name);
// Reads count bytes, fewer at the end of the file; from anything but a
// regular file (a terminal, a pipe, a FIFO, a device) what has arrived,
// waiting only while nothing has.
uint16_t FileRead(uint16_t handle, uint8_t* buffer, uint32_t count, uint32_t* got);
uint16_t FileWrite(uint16_t handle, const uint8_t* buffer, uint32_t count, uint32_t* written);
uint16_t FileClose(uint16_t handle);

// The last failure: the name of its file and the host's reason, for the line
// that follows a run-time error report; empty when none.
std::string LastFileFailure();

// Called after every host read or write of a file, so that long work can
// keep the display up to date (may be null).
void SetFileActivityHook(void (*hook)());

// ---- Seam for the tests ---------------------------------------------------
// The program itself never calls these.  The tests' failing disk
// (testing/failing_disk.h, linked into the tests only) plugs in here.

// Moves up to n bytes between a handle's descriptor and data as read() or
// write() does: the bytes moved, or -1 with errno set.
using FileTransfer = ssize_t (*)(int handle, bool writing, int fd, uint8_t* data, size_t n);
// Sends every host read and write of a file through transfer; null gives
// them back to the system's read() and write().
void SetFileTransferForTest(FileTransfer transfer);

// Closes every handle without writing its pending output, and forgets the
// last failure, the activity hook and any transfer set for a test.
void ResetFilesForTest();

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_DOS_FILES_H_
