#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

#include <memory>

#include "platform/held_files.h"
#include "platform/hosted/dos_files.h"
#include "platform/hosted/file_failure.h"
#include "platform/hosted/file_writes.h"
#include "platform/hosted/growing_storage.h"
#include "platform/hosted/replace_file.h"
#include "platform/hosted/replacing_output.h"
#include "platform/pc.h"
#include "platform/posix/dos_errors.h"
#include "platform/posix/file_transfer.h"
#include "platform/posix/standard_streams.h"

namespace host {
namespace {

// DOS hands out the handles after the five standard ones; with the usual
// FILES=20 that leaves 15 for the program's own files.
constexpr uint16_t kFirstHandle = 5;
constexpr int kMaxHandles = 15;

enum class Mode { kClosed, kReading, kWriting };

struct Handle {
  Mode mode = Mode::kClosed;
  int fd = -1;
  // Not a regular file (a terminal, a pipe, a FIFO, a device): a read gives
  // what has arrived, as a DOS read from a device does.
  bool device = false;
  std::string name;
  // A failure not yet reported (reading), or one that has spoiled the file
  // (writing: later writes and the close report it again).
  uint16_t error = 0;
  int error_errno = 0;
  // How its writes reach the file (file_writes.h).
  FileWrites writes;
  // An output that takes the place of its name when it is closed complete
  // (FileCreateReplacing); it owns the descriptor.
  std::unique_ptr<FileReplacement> replacement;
  // A standard stream taken as a handle: its descriptor stays open.
  bool standard = false;
};

Handle g_handles[kMaxHandles];

// Which file a descriptor holds, as the held-files rule tells files apart.
struct FileIdentity {
  platform::FileKind kind = platform::FileKind::kKeepsNothing;
  dev_t dev = 0;  // a store: its device and inode
  ino_t ino = 0;
  // A terminal: its device, and whether it is the controlling terminal,
  // which /dev/tty opens under a device number of its own.
  dev_t rdev = 0;
  bool controlling = false;

  bool Same(const FileIdentity& other) const {
    if (kind != other.kind) return false;
    if (kind == platform::FileKind::kTerminal) {
      return rdev == other.rdev || (controlling && other.controlling);
    }
    return dev == other.dev && ino == other.ino;
  }
  // The same for any two that are Same: a store's inode and device; every
  // terminal one, as two may be Same by either rule.
  uint64_t Key() const {
    if (kind != platform::FileKind::kStore) return 0;
    return static_cast<uint64_t>(ino) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(dev);
  }
};

FileIdentity IdentityOf(int fd, const struct stat& st) {
  FileIdentity id;
  if (!S_ISCHR(st.st_mode)) {
    id.kind = platform::FileKind::kStore;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
  } else if (isatty(fd)) {
    id.kind = platform::FileKind::kTerminal;
    id.rdev = st.st_rdev;
    id.controlling = tcgetsid(fd) != -1;
  }
  return id;
}

platform::HeldFiles<FileIdentity, GrowingStorage<platform::HeldFile<FileIdentity>>> g_held;

void LookAtTheStandardStreams() {
  g_held.HoldStandardStreams([](platform::Holder stream) {
    const int fd = stream == platform::Holder::kStandardOutput  ? STDOUT_FILENO
                   : stream == platform::Holder::kStandardInput ? STDIN_FILENO
                                                                : STDERR_FILENO;
    struct stat st;
    return fstat(fd, &st) == 0 ? IdentityOf(fd, st) : FileIdentity();
  });
}

FileFailure g_failure;
void (*g_activity_hook)() = nullptr;

ssize_t SystemTransfer(int /*handle*/, bool writing, int fd, uint8_t* data, size_t n) {
  return writing ? write(fd, data, n) : read(fd, data, n);
}

FileTransfer g_transfer = SystemTransfer;

uint16_t Fail(const std::string& name, uint16_t dos, const char* reason) {
  return g_failure.Keep(name, dos, reason);
}

// An output refused because the program holds its file.
uint16_t Refuse(const std::string& name, const char* cause, platform::Holder by) {
  return g_failure.KeepRefusal(name, cause, by);
}

uint16_t Fail(const std::string& name, uint16_t dos, int error) {
  return Fail(name, dos, strerror(error));
}

uint16_t FailErrno(const std::string& name, int error) {
  return Fail(name, DosErrorFromErrno(error), error);
}

Handle* Lookup(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kMaxHandles) return nullptr;
  Handle* h = &g_handles[handle - kFirstHandle];
  return h->mode == Mode::kClosed ? nullptr : h;
}

uint16_t BadHandle(uint16_t handle) {
  return Fail("handle " + std::to_string(handle), kDosInvalidHandle, EBADF);
}

int FreeSlot() {
  for (int i = 0; i < kMaxHandles; i++) {
    if (g_handles[i].mode == Mode::kClosed) return i;
  }
  return -1;
}

// The directory that holds the last component of name ("." for a bare name).
std::string ParentOf(const std::string& name) {
  size_t end = name.find_last_not_of('/');
  if (end == std::string::npos) return "/";
  size_t slash = name.rfind('/', end);
  if (slash == std::string::npos) return ".";
  size_t parent_end = name.find_last_not_of('/', slash);
  return parent_end == std::string::npos ? "/" : name.substr(0, parent_end + 1);
}

// A missing file is "file not found" only when its directory exists; a
// missing directory on the way is "path not found", as DOS tells them apart.
uint16_t FailOpening(const std::string& name, int error) {
  if (error == ENOENT) {
    struct stat st;
    if (stat(ParentOf(name).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      return Fail(name, kDosPathNotFound, error);
    }
  }
  return FailErrno(name, error);
}

// An open that waits (a FIFO without its other end) and is interrupted by a
// signal runs the activity hook before it waits again, so that the screen is
// drawn again after a stop.
int OpenRetrying(const char* name, int flags, mode_t mode) {
  for (;;) {
    const int fd = open(name, flags, mode);
    if (fd >= 0 || errno != EINTR) return fd;
    if (g_activity_hook != nullptr) g_activity_hook();
  }
}

// One host read() or write() of a handle, retried after a signal; the
// activity hook runs after every host call of the program's own thread.
ssize_t Transfer(int index, bool writing, uint8_t* data, size_t n, bool own_thread = true) {
  for (;;) {
    ssize_t moved = g_transfer(kFirstHandle + index, writing, g_handles[index].fd, data, n);
    int saved = errno;
    if (own_thread && g_activity_hook != nullptr) g_activity_hook();
    errno = saved;
    if (moved >= 0 || errno != EINTR) return moved;
  }
}

// Keeps a host failure on its handle until it is reported.
uint16_t Remember(Handle& h, uint16_t dos, int error) {
  h.error = dos;
  h.error_errno = error;
  return dos;
}

uint16_t Report(const Handle& h) { return Fail(h.name, h.error, h.error_errno); }

// Writes the n bytes at data to a handle's file, on the program's thread
// or on the writer's (the activity hook is left to FileWrite).  A write
// that stores nothing, with no reason given, is a full disk.
WriteFailure WriteWhole(void* context, const uint8_t* data, size_t n) {
  const int index = static_cast<int>(reinterpret_cast<intptr_t>(context));
  size_t done = 0;
  while (done < n) {
    ssize_t moved = Transfer(index, true, const_cast<uint8_t*>(data) + done, n - done, false);
    if (moved < 0) return WriteFailure{DosErrorFromErrno(errno), errno};
    if (moved == 0) return WriteFailure{kDosDiskFull, ENOSPC};
    done += static_cast<size_t>(moved);
  }
  return WriteFailure{};
}

void Release(Handle& h) { h = Handle(); }

// Takes a free slot before the file is touched, so that a lack of one
// leaves the file as it was.
uint16_t Reserve(const std::string& name, int* index) {
  *index = FreeSlot();
  if (*index < 0) return Fail(name, kDosTooManyOpenFiles, EMFILE);
  return 0;
}

uint16_t Install(int index, Mode mode, int fd, const struct stat& st, const std::string& name,
                 uint16_t* handle) {
  Handle& h = g_handles[index];
  h.mode = mode;
  h.fd = fd;
  h.device = !S_ISREG(st.st_mode);
  h.name = name;
  if (mode == Mode::kWriting) {
    h.writes = FileWrites(WriteWhole, reinterpret_cast<void*>(intptr_t{index}), !h.device);
  }
  *handle = static_cast<uint16_t>(kFirstHandle + index);
  g_held.Hold(IdentityOf(fd, st),
              mode == Mode::kReading ? platform::Holder::kInputFile : platform::Holder::kOutputFile,
              *handle);
  return 0;
}

// Closes fd after a failed open and gives the slot back.
uint16_t Abandon(int index, int fd, const std::string& name, uint16_t dos, const char* reason) {
  close(fd);
  Release(g_handles[index]);
  return Fail(name, dos, reason);
}

int FstatRetrying(int fd, struct stat* st) {
  int result;
  do {
    result = fstat(fd, st);
  } while (result != 0 && errno == EINTR);
  return result;
}

int FtruncateRetrying(int fd) {
  int result;
  do {
    result = ftruncate(fd, 0);
  } while (result != 0 && errno == EINTR);
  return result;
}

// A handle reserved and its file opened, not yet installed: what FileOpen
// and FileCreate share.  A directory is access denied, as under DOS.
struct Opening {
  int index;
  int fd;
  struct stat st;
};

uint16_t OpenFile(const std::string& name, int flags, mode_t mode, Opening* o) {
  if (uint16_t e = Reserve(name, &o->index)) return e;
  o->fd = OpenRetrying(name.c_str(), flags | O_CLOEXEC | O_NOCTTY, mode);
  if (o->fd < 0) {
    int error = errno;
    Release(g_handles[o->index]);
    return FailOpening(name, error);
  }
  if (FstatRetrying(o->fd, &o->st) != 0) {
    int error = errno;
    return Abandon(o->index, o->fd, name, DosErrorFromErrno(error), strerror(error));
  }
  if (S_ISDIR(o->st.st_mode)) {
    return Abandon(o->index, o->fd, name, kDosAccessDenied, strerror(EISDIR));
  }
  return 0;
}

// Piped keys are read ahead in blocks, so an input that is the very pipe,
// FIFO or socket that standard input reads the keys from would start
// somewhere in its first block.  A regular file opened again by another
// name reads from its own start, and a terminal gives what is typed: those
// may be the input.
bool IsThePipeOfTheKeys(const struct stat& st) {
  if (!S_ISFIFO(st.st_mode) && !S_ISSOCK(st.st_mode)) return false;
  struct stat keys;
  return fstat(STDIN_FILENO, &keys) == 0 && keys.st_dev == st.st_dev && keys.st_ino == st.st_ino;
}

}  // namespace

uint16_t FileOpen(const std::string& name, uint16_t* handle) {
  *handle = 0;
  Opening o;
  if (uint16_t e = OpenFile(name, O_RDONLY, 0, &o)) return e;
  if (IsThePipeOfTheKeys(o.st)) {
    return Abandon(o.index, o.fd, name, kDosAccessDenied,
                   "the input is the program's own standard input, which holds the keys");
  }
  return Install(o.index, Mode::kReading, o.fd, o.st, name, handle);
}

// The file is opened without truncation and emptied only once it is known
// not to be a file that one of the program's handles holds, nor one of its
// standard streams (a device that holds nothing may be either): comparing the opened file itself,
// not a separate look-up of the name, leaves no moment in which the name could come to mean another
// file.
uint16_t FileCreate(const std::string& name, uint16_t* handle) {
  *handle = 0;
  Opening o;
  if (uint16_t e = OpenFile(name, O_WRONLY | O_CREAT, 0666, &o)) return e;
  LookAtTheStandardStreams();
  platform::Holder by;
  if (const char* cause = g_held.Refusal(IdentityOf(o.fd, o.st), &by)) {
    Abandon(o.index, o.fd, name, kDosAccessDenied, cause);
    return Refuse(name, cause, by);
  }
  // Devices and pipes cannot be truncated, nor need to be; nor does an
  // empty file, such as one just created.  On ext4 a truncation to nothing
  // makes the close start writing the whole file out to the disk (in case
  // the new contents replace old ones), which the run would wait for.
  if (S_ISREG(o.st.st_mode) && o.st.st_size > 0 && FtruncateRetrying(o.fd) != 0) {
    int error = errno;
    return Abandon(o.index, o.fd, name, DosErrorFromErrno(error), strerror(error));
  }
  return Install(o.index, Mode::kWriting, o.fd, o.st, name, handle);
}

// A disk file gives the whole count unless it ends first; anything else
// what has arrived, as a DOS read from a device does.  A host failure after
// some bytes were handed out is kept for the next call.
uint16_t FileRead(uint16_t handle, uint8_t* buffer, uint32_t count, uint32_t* got) {
  *got = 0;
  Handle* h = Lookup(handle);
  if (h == nullptr) return BadHandle(handle);
  if (h->mode != Mode::kReading) return Fail(h->name, kDosAccessDenied, EBADF);
  const int index = handle - kFirstHandle;
  while (h->error == 0 && *got < count) {
    const ssize_t moved = Transfer(index, false, buffer + *got, count - *got);
    if (moved < 0) {
      Remember(*h, DosErrorFromErrno(errno), errno);
      break;
    }
    *got += static_cast<uint32_t>(moved);
    // A device that has given bytes is not waited on for more: they may
    // be all that comes for a while (a last line and a Ctrl-Z).
    if (moved == 0 || h->device) return 0;
  }
  if (h->error == 0 || *got > 0) return 0;
  const uint16_t error = Report(*h);
  h->error = 0;  // reported now; a later read may try the host again
  return error;
}

// From a disk file's second block on, the block goes to its writer and the
// call returns at once: a failure of it is told by a later write or the
// close, and nothing handed over after it is written.
uint16_t FileWrite(uint16_t handle, const uint8_t* buffer, uint32_t count, uint32_t* written) {
  *written = 0;
  Handle* h = Lookup(handle);
  if (h == nullptr) return BadHandle(handle);
  if (h->mode != Mode::kWriting) return Fail(h->name, kDosAccessDenied, EBADF);
  const WriteFailure failure = h->writes.Write(buffer, count);
  if (g_activity_hook != nullptr) g_activity_hook();
  if (failure.dos != 0) {
    Remember(*h, failure.dos, failure.error);
    return Report(*h);
  }
  *written = count;
  return 0;
}

namespace {

// Closes a handle, keeping what was written with keep: a replacing output
// is put in place then, else its temporary file removed.  The descriptor
// is closed and the handle freed even when that fails.
uint16_t CloseHandle(uint16_t handle, bool keep) {
  Handle* h = Lookup(handle);
  if (h == nullptr) return BadHandle(handle);
  uint16_t error = 0;
  int error_errno = 0;
  if (h->mode == Mode::kWriting) {
    const WriteFailure failure = h->writes.Close();
    if (failure.dos != 0) Remember(*h, failure.dos, failure.error);
    error = h->error;
    error_errno = h->error_errno;
  }
  std::string name = std::move(h->name);
  std::string reason;
  if (h->replacement) {
    const uint16_t put = FinishReplacement(*h->replacement, keep && error == 0, &reason);
    if (error == 0) error = put;
  } else if (!h->standard && close(h->fd) != 0 && errno != EINTR && error == 0) {
    // A close interrupted by a signal has still closed the descriptor.
    error_errno = errno;
    error = DosErrorFromErrno(error_errno);
  }
  Release(*h);
  g_held.Release(handle);
  if (error == 0) return 0;
  return reason.empty() ? Fail(name, error, error_errno) : Fail(name, error, reason.c_str());
}

}  // namespace

uint16_t FileClose(uint16_t handle) { return CloseHandle(handle, true); }

uint16_t FileDiscard(uint16_t handle) { return CloseHandle(handle, false); }

uint16_t FileCreateReplacing(const std::string& name, uint16_t* handle) {
  *handle = 0;
  int index;
  if (uint16_t e = Reserve(name, &index)) return e;
  auto replacement = std::make_unique<FileReplacement>();
  std::string reason;
  if (uint16_t e = StartReplacement(*replacement, name, &reason)) {
    return reason.empty() ? e : Fail(name, e, reason.c_str());
  }
  const int fd = static_cast<int>(replacement->descriptor());
  struct stat st;
  if (FstatRetrying(fd, &st) != 0) {
    const int error = errno;
    return Fail(name, DosErrorFromErrno(error), error);
  }
  Install(index, Mode::kWriting, fd, st, name, handle);
  g_handles[index].replacement = std::move(replacement);
  return 0;
}

uint16_t FileTakeStandardStream(platform::Holder stream, uint16_t* handle) {
  *handle = 0;
  const bool output = stream == platform::Holder::kStandardOutput;
  const std::string name = output ? "standard output" : "standard input";
  const int fd = output ? STDOUT_FILENO : STDIN_FILENO;
  int index;
  if (uint16_t e = Reserve(name, &index)) return e;
  // A stream that was closed at the start stays closed to the program: its
  // handle's reads and writes fail.
  const bool closed = StandardStreamWasClosed(fd);
  struct stat st;
  if (closed || FstatRetrying(fd, &st) != 0) st = {};
  if (output && !closed) {
    LookAtTheStandardStreams();
    platform::Holder by;
    if (const char* cause = g_held.StandardOutputRefusal(IdentityOf(fd, st), &by)) {
      return Refuse(name, cause, by);
    }
  }
  Handle& h = g_handles[index];
  h.mode = output ? Mode::kWriting : Mode::kReading;
  h.fd = closed ? -1 : fd;
  h.device = !S_ISREG(st.st_mode);
  h.name = name;
  h.standard = true;
  if (output)
    h.writes = FileWrites(WriteWhole, reinterpret_cast<void*>(intptr_t{index}), !h.device);
  *handle = static_cast<uint16_t>(kFirstHandle + index);
  return 0;
}

namespace {

// The identity of the file that name reaches now, following links; false
// when it reaches none (*error: the errno).  A character device is opened
// to tell a terminal, without waiting and without becoming the controlling
// terminal.
bool IdentityOfName(const std::string& name, FileIdentity* id, int* error) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0) {
    *error = errno;
    return false;
  }
  if (!S_ISCHR(st.st_mode)) {
    *id = IdentityOf(-1, st);
    return true;
  }
  const int fd = OpenRetrying(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) {
    *error = errno;
    return false;
  }
  *id = IdentityOf(fd, st);
  close(fd);
  return true;
}

}  // namespace

uint16_t FileHoldForTheRun(const std::string& name, platform::Holder holder) {
  FileIdentity id;
  int error;
  if (!IdentityOfName(name, &id, &error)) return FailOpening(name, error);
  g_held.Hold(id, holder);
  return 0;
}

uint16_t FileCheckOutput(const std::string& name) {
  FileIdentity id;
  int error;
  if (!IdentityOfName(name, &id, &error)) return 0;
  LookAtTheStandardStreams();
  platform::Holder by;
  if (const char* cause = g_held.Refusal(id, &by)) return Refuse(name, cause, by);
  return 0;
}

std::string LastFileFailure() { return g_failure.line(); }
std::string LastFileFailureReason() { return g_failure.reason(); }
bool LastRefusalHolder(platform::Holder* holder) { return g_failure.Refused(holder); }

void SetFileActivityHook(void (*hook)()) { g_activity_hook = hook; }

void FileFinishWrites() {
  for (Handle& h : g_handles) {
    if (h.mode == Mode::kWriting) h.writes.Settle(true);
  }
}

void SetFileTransferForTest(FileTransfer transfer) {
  g_transfer = transfer != nullptr ? transfer : SystemTransfer;
}

void ResetFilesForTest() {
  for (Handle& h : g_handles) {
    h.writes.Close();
    if (h.replacement) {
      h.replacement->Abandon();
    } else if (h.mode != Mode::kClosed && !h.standard) {
      close(h.fd);
    }
    Release(h);
  }
  g_held.Clear();
  g_failure.Clear();
  g_activity_hook = nullptr;
  g_transfer = SystemTransfer;
}

}  // namespace host
