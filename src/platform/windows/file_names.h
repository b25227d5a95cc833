// What Windows does to a file name before the file system sees it.
#ifndef LINDRA_PLATFORM_WINDOWS_FILE_NAMES_H_
#define LINDRA_PLATFORM_WINDOWS_FILE_NAMES_H_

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

}  // namespace host

#endif  // LINDRA_PLATFORM_WINDOWS_FILE_NAMES_H_
