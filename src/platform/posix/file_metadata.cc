#include "platform/posix/file_metadata.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <vector>

namespace host {
namespace {

constexpr char kAccessList[] = "system.posix_acl_access";
constexpr char kDefaultList[] = "system.posix_acl_default";

// An access control list as the system stores it in its attribute: a
// version word, then entries of a tag, a permission (read 4, write 2,
// execute 1) and an id, each little-endian.
constexpr uint32_t kListVersion = 2;
constexpr size_t kListHeader = 4, kEntry = 8;
enum Tag : uint16_t {
  kOwner = 0x01,
  kNamedUser = 0x02,
  kOwningGroup = 0x04,
  kNamedGroup = 0x08,
  kMask = 0x10,
  kOthers = 0x20,
};

uint32_t Read32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}
uint16_t Read16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}
void Write16(std::string* s, size_t at, uint16_t value) {
  (*s)[at] = static_cast<char>(value & 0xFF);
  (*s)[at + 1] = static_cast<char>(value >> 8);
}

bool IsList(const std::string& list) {
  return list.size() >= kListHeader && (list.size() - kListHeader) % kEntry == 0 &&
         Read32(list, 0) == kListVersion;
}

// The entry of tag in list (a list has at most one of each unnamed tag),
// or 0.
size_t EntryAt(const std::string& list, Tag tag) {
  for (size_t at = kListHeader; at < list.size(); at += kEntry) {
    if (Read16(list, at) == tag) return at;
  }
  return 0;
}

// Calls a get or list function of the attributes twice if need be: the
// first time for the size.  Returns 0 or an errno value.
template <typename Call>
int Fetch(std::string* out, Call call) {
  for (int attempt = 0; attempt < 8; attempt++) {
    const ssize_t size = call(nullptr, 0);
    if (size < 0) return errno;
    out->resize(static_cast<size_t>(size));
    const ssize_t got = call(out->data(), out->size());
    if (got >= 0) {
      out->resize(static_cast<size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return errno;  // ERANGE: it grew in between
  }
  return ERANGE;
}

// The names of a list of attributes, each ended by a zero byte.
std::vector<std::string> Names(const std::string& list) {
  std::vector<std::string> names;
  for (size_t at = 0; at < list.size();) {
    const size_t end = list.find('\0', at);
    if (end == std::string::npos) break;
    if (end > at) names.push_back(list.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

// The attributes that the security modules keep (a label, the
// capabilities of a program): a process may not set them all, and a file
// without them is no more open to others.
bool IsSecurity(const std::string& name) { return name.rfind("security.", 0) == 0; }

bool NoAttributes(int error) { return error == ENOTSUP || error == ENODATA; }

int Failed(std::string* what, const std::string& text) {
  const int error = errno;
  *what = text;
  return error;
}

}  // namespace

uint32_t KeptMode(uint32_t mode, bool owner_kept, bool group_kept) {
  mode &= 07777;
  if (!owner_kept) mode &= ~static_cast<uint32_t>(S_ISUID);
  if (!group_kept) {
    mode &= ~static_cast<uint32_t>(S_ISGID);
    const uint32_t others = mode & 07;
    mode = (mode & ~static_cast<uint32_t>(070)) | (mode & (others << 3));
  }
  return mode;
}

bool KeptAccessList(std::string* list, bool group_kept) {
  if (!IsList(*list)) return false;
  if (group_kept) return true;
  const size_t group = EntryAt(*list, kOwningGroup);
  const size_t others = EntryAt(*list, kOthers);
  if (group == 0 || others == 0) return false;
  Write16(list, group + 2, Read16(*list, group + 2) & Read16(*list, others + 2));
  return true;
}

int CopyMetadata(const std::string& from, int fd, std::string* what) {
  struct stat old, now;
  if (stat(from.c_str(), &old) != 0) return Failed(what, "cannot keep its owner and mode");
  if (fstat(fd, &now) != 0) return Failed(what, "cannot keep its owner and mode");
  bool owner_kept = now.st_uid == old.st_uid;
  bool group_kept = now.st_gid == old.st_gid;
  if (!owner_kept || !group_kept) {
    // Root may give the file to anyone; another user may give it only a
    // group of its own.
    if (fchown(fd, old.st_uid, old.st_gid) == 0) {
      owner_kept = group_kept = true;
    } else if (!group_kept && fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) {
      group_kept = true;
    }
  }
  const uint32_t mode = KeptMode(old.st_mode, owner_kept, group_kept);
  if (fchmod(fd, static_cast<mode_t>(mode)) != 0) return Failed(what, "cannot keep its mode");

  std::string list;
  int error =
      Fetch(&list, [&](char* to, size_t size) { return listxattr(from.c_str(), to, size); });
  if (error != 0 && !NoAttributes(error)) {
    *what = "cannot keep its extended attributes";
    return error;
  }
  const std::vector<std::string> names = Names(list);
  for (const std::string& name : names) {
    std::string value;
    error = Fetch(&value, [&](char* to, size_t size) {
      return getxattr(from.c_str(), name.c_str(), to, size);
    });
    if (error == ENODATA) continue;  // gone since it was listed
    if (error == 0 && name == kAccessList && !KeptAccessList(&value, group_kept)) error = EINVAL;
    if (error == 0 && fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) {
      error = errno;
    }
    if (error != 0 && !IsSecurity(name)) {
      *what = "cannot keep its extended attribute " + name;
      return error;
    }
  }
  // What the new file took from its folder (a default access control
  // list) and the replaced one did not have goes, so that it has the same
  // attributes.
  error = Fetch(&list, [&](char* to, size_t size) { return flistxattr(fd, to, size); });
  if (error != 0) {
    if (NoAttributes(error)) return 0;
    *what = "cannot keep its extended attributes";
    return error;
  }
  for (const std::string& name : Names(list)) {
    if (IsSecurity(name)) continue;
    bool kept = false;
    for (const std::string& old_name : names) kept = kept || old_name == name;
    if (!kept && fremovexattr(fd, name.c_str()) != 0 && errno != ENODATA) {
      return Failed(what, "cannot remove the extended attribute " + name);
    }
  }
  return 0;
}

int GiveNewFileMode(const std::string& folder, int fd) {
  constexpr uint32_t kNewFile = 0666;
  std::string list;
  const int error = Fetch(&list, [&](char* to, size_t size) {
    return getxattr(folder.empty() ? "." : folder.c_str(), kDefaultList, to, size);
  });
  if (error == 0 && IsList(list)) {
    // The folder's default list, as the system gives it to a file created
    // with kNewFile: the owner's, the mask's (else the owning group's) and
    // everyone else's entries narrowed to the mode's bits.
    const size_t mask = EntryAt(list, kMask);
    const size_t owner = EntryAt(list, kOwner);
    const size_t group = mask != 0 ? mask : EntryAt(list, kOwningGroup);
    const size_t others = EntryAt(list, kOthers);
    if (owner != 0 && group != 0 && others != 0) {
      Write16(&list, owner + 2, Read16(list, owner + 2) & ((kNewFile >> 6) & 7));
      Write16(&list, group + 2, Read16(list, group + 2) & ((kNewFile >> 3) & 7));
      Write16(&list, others + 2, Read16(list, others + 2) & (kNewFile & 7));
      // The system sets the mode from the list, and keeps no list that the
      // mode alone says.
      if (fsetxattr(fd, kAccessList, list.data(), list.size(), 0) == 0) return 0;
      return errno;
    }
  }
  const mode_t mask = umask(0);
  umask(mask);
  return fchmod(fd, kNewFile & ~mask) == 0 ? 0 : errno;
}

}  // namespace host
