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

}  // namespace host

#endif  // LINDRA_PLATFORM_WINDOWS_FILE_NAMES_H_
