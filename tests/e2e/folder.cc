/*
 * Makes a uniquely named folder, reads and writes raw bytes under it, and deletes it with its
 * contents when the object goes.
 */
#include "folder.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace e2e {

Folder::Folder(Where where) {
  std::filesystem::path base = std::filesystem::temp_directory_path();
  std::error_code ignored;
  if (where == Where::kSharedMemory && std::filesystem::is_directory("/dev/shm", ignored) &&
      access("/dev/shm", W_OK) == 0) {
    base = "/dev/shm";
  }
  std::string pattern = (base / "lindra_e2e.XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

Folder::~Folder() {
  std::error_code ignored;
  // Without write permission on the folder its entries could not be removed.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void Folder::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ / name, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as empty; Exists tells the two apart.
std::string Folder::Read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool Folder::Exists(const std::string& name) const {
  // symlink_status does not follow links, so a dangling one exists too.
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name));
}

}  // namespace e2e
