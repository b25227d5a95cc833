// What a replaced output keeps of the file it replaces: its owner and
// group, its mode, its extended attributes and its access control list
// (stored among them, as system.posix_acl_access).  They are given to the
// new file, created with no permission for anyone but its owner, before
// anything is written to it, so that nobody may open it who could not open
// the file it replaces.
#ifndef LINDRA_PLATFORM_POSIX_FILE_METADATA_H_
#define LINDRA_PLATFORM_POSIX_FILE_METADATA_H_

#include <stdint.h>
#include <sys/types.h>

#include <string>

namespace host {

// Gives the new file open at fd what the file named from has, in this
// order: the owner and the group where the process may set them (root
// always; another user the group where the user belongs to it), then the
// mode, then the extended attributes with the access control list (last,
// as a mode would rewrite the list's mask).  Where the owner or the group
// cannot be kept, nobody gains access: see KeptMode and KeptAccessList.
// Returns 0, or an errno value with *what naming what could not be kept.
int CopyMetadata(const std::string& from, int fd, std::string* what);

// Gives the new file open at fd the mode of a file created anew in folder
// ("" for the working folder): 0666 less the umask, or where the folder
// has a default access control list, that list as a new file takes it.
int GiveNewFileMode(const std::string& folder, int fd);

// The mode of the new file: mode, the replaced file's, without the set-user
// and set-group bits of an owner or a group that was not kept; where the
// group was not kept, the file's group (the user's own) gets only what both
// the old group and everyone else had.
uint32_t KeptMode(uint32_t mode, bool owner_kept, bool group_kept);

// The replaced file's access control list (in its stored form) for the new
// file: where the group was not kept, the owning group's entry gets only
// what both it and everyone else's entry had; the entries of named users
// and groups stay.  False when list is not in the stored form.
bool KeptAccessList(std::string* list, bool group_kept);

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_FILE_METADATA_H_
