// DOS file handles on Windows files.  Names are handed to Windows as UTF-16;
// errors are DOS error numbers (Windows' own codes, see dos_errors.h).  A
// text file's buffer is one block already, so every read and write goes to
// Windows as it comes, and a failure is reported by the call it belongs to.
#ifndef LINDRA_PLATFORM_WINDOWS_DOS_FILES_H_
#define LINDRA_PLATFORM_WINDOWS_DOS_FILES_H_

#include <stdint.h>

#include <string>

namespace host {

// Opens an existing file for reading (a directory is access denied, 5).  A
// name that Windows would not hand to the file system as it is typed (a
// component that ends in a dot or a blank; a `.` or `..` after a file or a
// missing folder: see file_names.h) is refused before anything is opened,
// with Windows' error for an invalid name or a path not found (DOS 3).
uint16_t FileOpen(const std::u16string& name, uint16_t* handle);
// Creates a file or empties an existing one, with the same refusal of
// names.  A file that the program holds (platform/held_files.h: one that a
// handle of it has open, an input of the run, one of its standard streams;
// the same volume and file id, so also by another path, a short name, a
// link, another letter case or a data stream such as `in.txt::$DATA`) is
// not emptied: that is access denied, 5.  So is the console (CON, CONOUT$)
// when the input, standard output or standard input is the console.
// Another device (NUL) keeps nothing to spoil and may be the output all
// the same.
uint16_t FileCreate(const std::u16string& name, uint16_t* handle);
// For a program that names all its inputs at once: holds the file that
// name reaches now as an input of the run until the program ends.  0, or
// the DOS error number of a name that reaches no file.
uint16_t FileHoldInput(const std::u16string& name);
// Whether an output may be created or put in place at name: 0 when name
// reaches no file yet or one that the program does not hold; access denied,
// 5, when it holds it; 3 for a name that Windows would change.
uint16_t FileCheckOutput(const std::u16string& name);
uint16_t FileRead(uint16_t handle, uint8_t* buffer, uint32_t count, uint32_t* got);
// A write that Windows takes only in part is a full disk, 101.
uint16_t FileWrite(uint16_t handle, const uint8_t* buffer, uint32_t count, uint32_t* written);
uint16_t FileClose(uint16_t handle);

// The last failure: the name of its file and Windows' reason, for the line
// that follows a run-time error report; empty when none.
std::u16string LastFileFailure();
// Windows' own text for an error code, without its line end.
std::u16string WindowsReason(uint32_t code);

// Called after every read and write, so that long work can keep the
// display up to date (may be null).
void SetFileActivityHook(void (*hook)());

}  // namespace host

#endif  // LINDRA_PLATFORM_WINDOWS_DOS_FILES_H_
