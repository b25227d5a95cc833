// DOS file handles on the host's files, for the hosts with a C++ library:
// dos_files-posix.cc on POSIX files, dos_files-win32.cc on Windows files.
// Names are UTF-8 (Windows gets them as UTF-16); errors are DOS error
// numbers, each reported by the call it belongs to.  A call moves what it
// is given straight to or from the system: a text file's buffer is one
// whole block already (kFileBlock).
#ifndef LINDRA_PLATFORM_HOSTED_DOS_FILES_H_
#define LINDRA_PLATFORM_HOSTED_DOS_FILES_H_

#include <stdint.h>

#include <string>

#include "platform/held_files.h"

namespace host {

// Opens an existing file read-only (a directory is access denied, 5).
// Windows refuses a name that it would not hand to the file system as it
// is typed (a component that ends in a dot or a blank; a `.` or `..` after
// a file or a missing folder) before anything is opened, with path not
// found (3), the number a POSIX system gives for the same names.
uint16_t FileOpen(const std::string& name, uint16_t* handle);
// Creates a file or empties an existing one, with the same refusal of
// names.  A file that the program holds (platform/held_files.h: one that a
// handle of it has open, an input of the run, one of its standard streams,
// by whatever name: a link, /proc/self/fd, another letter case, a short
// name; the terminal or console that shows the screen or gives the keys)
// is not emptied: that is access denied, 5, with the cause as the last
// failure.  A character device that is no terminal (/dev/null, NUL) keeps
// nothing to spoil and may be the output all the same.
uint16_t FileCreate(const std::string& name, uint16_t* handle);
// Creates an output that takes the place of the file name reaches (a link
// is followed, and stays) only when it is complete (replace_file.h): the
// bytes go to a new temporary file beside it, which FileClose puts in
// place when every write and the close succeeded; a close after a failed
// write, or FileDiscard, removes it and leaves the named file as it was.
// A device, a FIFO or a terminal is written directly.  Refused with 5, as
// FileCheckOutput refuses it, where the program holds the file; once in
// place it is held for the rest of the run (FileHoldWritten).  The same
// errors as FileCreate otherwise.
uint16_t FileCreateReplacing(const std::string& name, uint16_t* handle);
// Standard input (platform::Holder::kStandardInput) or standard output as
// a handle, its stream left open when the handle is closed.  Standard
// output is refused with 5 as an output is where it is a file that the
// program holds otherwise (an input, standard input, an output of the
// run).  A stream that was closed when the program started has a handle
// whose reads and writes fail.
uint16_t FileTakeStandardStream(platform::Holder stream, uint16_t* handle);
// Reads count bytes, fewer only at the end of the file; from anything but
// a disk file (a terminal, a pipe, a FIFO, a device) what has arrived,
// waiting only while nothing has.  A failure after some bytes is reported
// by the next call, so that the bytes before it still count.
uint16_t FileRead(uint16_t handle, uint8_t* buffer, uint32_t count, uint32_t* got);
// Writes all count bytes; a write that stores fewer is a full disk, 101.
// Once a write has failed the file lacks bytes, so every later write and
// the close fail the same way.
uint16_t FileWrite(uint16_t handle, const uint8_t* buffer, uint32_t count, uint32_t* written);
// Closes; the handle is freed even when that fails.
uint16_t FileClose(uint16_t handle);
// Closes without keeping what was written: the temporary file of a
// replacing output is removed.  Otherwise as FileClose.
uint16_t FileDiscard(uint16_t handle);

// Holds the file that name reaches now (following links) for the run, as
// holder, until the program ends, so that no output is created over it,
// whatever handles are open.  0, or the DOS error number of a name that
// reaches no file.  Each host's own: how a name reaches a file.
uint16_t FileHoldForTheRun(const std::string& name, platform::Holder holder);
// For a program that names all its inputs at once: holds name as an input
// of the run.
inline uint16_t FileHoldInput(const std::string& name) {
  return FileHoldForTheRun(name, platform::Holder::kRunInput);
}
// The same for an output that the run has written and put in place at
// name: no later output of the run is created over it, so that one
// conversion never replaces another's.
inline uint16_t FileHoldWritten(const std::string& name) {
  return FileHoldForTheRun(name, platform::Holder::kRunOutput);
}
// Whether an output may be created or put in place at name: 0 when name
// reaches no file yet or one that the program does not hold; access denied,
// 5, with the cause as the last failure, when it holds it (and path not
// found, 3, for a name that Windows would change).  For an output that is
// written elsewhere first and renamed to name; FileCreate makes the same
// check itself on the file it opens.
uint16_t FileCheckOutput(const std::string& name);

// The last failure: the name of its file and the host's reason, for the line
// that follows a run-time error report; empty when none.
std::string LastFileFailure();
// Its reason alone, without the name.
std::string LastFileFailureReason();
// Whether the last failure was an output refused because the program
// holds its file, and what holds it.
bool LastRefusalHolder(platform::Holder* holder);

// Called after every host read or write of a file, so that long work can
// keep the display up to date (may be null).
void SetFileActivityHook(void (*hook)());

// Waits until every block that a write has handed over is written: the end
// of a run that did not close its outputs (a run-time error) keeps what it
// wrote before it.  (A POSIX end does it as the handles go.)
void FileFinishWrites();

// Closes every handle, and forgets what the program held, the last failure
// and the activity hook: a fresh start for each test.
void ResetFilesForTest();

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_DOS_FILES_H_
