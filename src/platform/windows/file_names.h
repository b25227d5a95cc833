// What Windows does to a file name before the file system sees it.
#ifndef LINDRA_PLATFORM_WINDOWS_FILE_NAMES_H_
#define LINDRA_PLATFORM_WINDOWS_FILE_NAMES_H_

#include <stdint.h>

#include <string>
#include <string_view>

namespace host {

// Whether Windows hands name to the file system as it is.  Windows drops
// the dots and blanks that end a component of a path, so that `trail.`,
// `trail ` and `trail..` all open `trail`: a name with such a component
// (other than `.` and `..`, which name the folder and its parent) would
// open a file that was not named.  Both \ and / part the components.
bool ReachesTheFileSystemAsTyped(std::u16string_view name);

// Whether every `.` and `..` of name stands after a folder.  Windows takes
// them out of the name, with the part before a `..`, before it looks at
// the disk, so that `keep.txt\.`, `keep.txt\..\keep.txt` and
// `nonexist\..\keep.txt` all open keep.txt, where a file system would
// find no folder to go through.  is_folder tells whether the part of name
// before a `.` or `..` (without the separators that end it) is an existing
// folder; a part that is empty (the current folder, or the root) or a
// drive (`C:`) is one.  Both \ and / part the components.
bool DotsFollowFolders(std::u16string_view name, bool (*is_folder)(std::u16string_view part));

// What a name reaches when Windows takes it for one of its devices, which it
// finds by the last part of the name alone, in any folder (which need not
// exist), in any letter case, before an extension or a `:` and the blanks
// before them: `con`, `sub\NUL`, `x:\nonexistent\aux.txt`, `com1 .log`.
// `\\.\` names a device by itself (`\\.\COM1`); a name after `\\?\` or
// on a server (`\\server\share\nul`) is the file system's as it is.
// Windows 11 takes some of these names for files (`con.txt`) where the
// versions before it take them for the device; the rule here is the older
// one on every version, so that no version opens a device by a name that
// another takes for a file, and NUL so named is the null device everywhere.
enum class DeviceKind : uint8_t {
  kNone,     // a file
  kConsole,  // CON, CONIN$, CONOUT$: the program's own console
  kNull,     // NUL: keeps nothing, gives nothing
  kOther,    // AUX, PRN, COM0-COM9, LPT0-LPT9 and COM¹-COM³, LPT¹-LPT³
};
DeviceKind DeviceNamed(std::u16string_view name);

// The name to open for name: the null device itself for a name that
// Windows takes for NUL (in a folder that need not exist), else name.
std::u16string NameToOpen(std::u16string_view name);

// Why a device may not be an input (output false) or an output of the
// program, for the line on standard error after its name; null for a file
// and for NUL, which is read and written as it is.
const char* DeviceRefusal(DeviceKind kind, bool output);

}  // namespace host

#endif  // LINDRA_PLATFORM_WINDOWS_FILE_NAMES_H_
