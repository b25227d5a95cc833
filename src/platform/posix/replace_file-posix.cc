#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/hosted/replace_file.h"
#include "platform/pc.h"
#include "platform/posix/dos_errors.h"
#include "platform/posix/ending_signals.h"
#include "platform/posix/file_metadata.h"

namespace host {
namespace {

// The temporary file being written, for the interrupt handler: set only
// while the signals that end the program are blocked.
char g_pending[PATH_MAX + 1];
volatile sig_atomic_t g_has_pending = 0;

std::string FolderOf(const std::string& name) {
  const size_t slash = name.find_last_of('/');
  if (slash == std::string::npos) return "";
  return name.substr(0, slash + 1);
}

// A name for the temporary file beside final: hidden, named after it, with
// a part that differs at every try.
std::string TemporaryName(const std::string& final, unsigned attempt) {
  const size_t slash = final.find_last_of('/');
  std::string base = slash == std::string::npos ? final : final.substr(slash + 1);
  // Room for the added parts within a name's 255 bytes.
  if (base.size() > 200) base.resize(200);
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const unsigned long mix = static_cast<unsigned long>(now.tv_nsec) ^
                            (static_cast<unsigned long>(getpid()) << 12) ^ (attempt * 2654435761u);
  char tag[32];
  snprintf(tag, sizeof tag, ".%06lx.tmp", mix & 0xFFFFFF);
  return FolderOf(final) + "." + base + tag;
}

int CloseRetrying(int fd) {
  // A close interrupted by a signal has still closed the descriptor.
  const int result = close(fd);
  return result != 0 && errno == EINTR ? 0 : result;
}

}  // namespace

uint16_t FileReplacement::InspectTarget(const std::string& target) {
  struct stat st;
  if (stat(target.c_str(), &st) != 0) {
    const int error = errno;
    struct stat link;
    if (error == ENOENT && lstat(target.c_str(), &link) == 0) {
      // A link to nothing: the new file takes the link's place.
      return 0;
    }
    if (error == ENOENT) {
      // Nothing there: the folder must be.
      const std::string folder = FolderOf(target);
      struct stat fs;
      if (!folder.empty() && (stat(folder.c_str(), &fs) != 0 || !S_ISDIR(fs.st_mode))) {
        return Fail(kDosPathNotFound, strerror(error));
      }
      return 0;
    }
    return Fail(DosErrorFromErrno(error), strerror(error));
  }
  if (S_ISDIR(st.st_mode)) return Fail(kDosAccessDenied, strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) {
    kind_ = TargetKind::kOther;
    return 0;
  }
  // A file that may not be written is not replaced either, though its
  // folder would let a new file take its place.
  if (access(target.c_str(), W_OK) != 0) return Fail(DosErrorFromErrno(errno), strerror(errno));
  kind_ = TargetKind::kRegular;
  mode_ = st.st_mode & 07777;
  has_mode_ = true;
  struct stat link;
  if (lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char resolved[PATH_MAX];
    if (realpath(target.c_str(), resolved) == nullptr) {
      return Fail(DosErrorFromErrno(errno), strerror(errno));
    }
    final_ = resolved;
  }
  return 0;
}

uint16_t FileReplacement::Open() {
  if (kind_ == TargetKind::kOther) {
    int fd;
    do {
      fd = open(final_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return Fail(DosErrorFromErrno(errno), strerror(errno));
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
      close(fd);
      return Fail(kDosAccessDenied, "changed into a file or folder while it was opened");
    }
    descriptor_ = fd;
    return 0;
  }
  for (unsigned attempt = 0; attempt < 100; attempt++) {
    const std::string name = TemporaryName(final_, attempt);
    if (name.size() > PATH_MAX) return Fail(kDosPathNotFound, strerror(ENAMETOOLONG));
    int fd, error;
    {
      EndingSignalsBlocked blocked;
      // Nobody but its owner may open it until it has what the file it
      // replaces has.
      fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
      error = errno;
      if (fd >= 0) {
        memcpy(g_pending, name.c_str(), name.size() + 1);
        g_has_pending = 1;
        temporary_ = name;
      }
    }
    if (fd < 0 && error == EEXIST) continue;
    if (fd < 0) {
      return Fail(DosErrorFromErrno(error),
                  std::string("cannot create a temporary file in its folder: ") + strerror(error));
    }
    descriptor_ = fd;
    std::string what = "cannot give it the mode of a new file";
    const int copy_error =
        has_mode_ ? CopyMetadata(final_, fd, &what) : GiveNewFileMode(FolderOf(final_), fd);
    if (copy_error != 0) {
      Abandon();
      return Fail(DosErrorFromErrno(copy_error), what + ": " + strerror(copy_error));
    }
    return 0;
  }
  return Fail(kDosAccessDenied, "cannot find a free name for a temporary file in its folder");
}

void FileReplacement::CloseDescriptor() {
  if (descriptor_ >= 0) close(static_cast<int>(descriptor_));
  descriptor_ = -1;
}

uint16_t FileReplacement::Commit() {
  if (descriptor_ < 0) return Fail(kDosInvalidHandle, strerror(EBADF));
  const int fd = static_cast<int>(descriptor_);
  descriptor_ = -1;
  if (CloseRetrying(fd) != 0) {
    const int error = errno;
    Abandon();
    return Fail(DosErrorFromErrno(error), strerror(error));
  }
  if (temporary_.empty()) return 0;
  int error = 0;
  {
    EndingSignalsBlocked blocked;
    if (rename(temporary_.c_str(), final_.c_str()) != 0) {
      error = errno;
    } else {
      g_has_pending = 0;
      temporary_.clear();
    }
  }
  if (error != 0) {
    Abandon();
    return Fail(DosErrorFromErrno(error), strerror(error));
  }
  return 0;
}

void FileReplacement::Abandon() {
  CloseDescriptor();
  if (temporary_.empty()) return;
  EndingSignalsBlocked blocked;
  unlink(temporary_.c_str());
  g_has_pending = 0;
  temporary_.clear();
}

void RemovePendingTemporary() {
  if (g_has_pending) unlink(g_pending);
}

}  // namespace host
