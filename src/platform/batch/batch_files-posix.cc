/*
 * Serves the DOS file calls over POSIX descriptors through a table of sixteen slots, seen by
 * callers as handles 5 to 20. AdoptDescriptor fills a slot, for a descriptor handed in or one that
 * OpenInput has opened, and the read, write and close calls find it again through Lookup. When
 * they fail, Fail keeps the system's text for LastReason and turns errno into a DOS error number.
 * Apart from the files, InstallInterruptCleanup installs EndBySignal, which learns from
 * NoteProgressLine's flag whether a line must be erased.
 */
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/batch/batch_files.h"
#include "platform/hosted/replace_file.h"
#include "platform/pc.h"
#include "platform/posix/dos_files.h"

namespace batch_host {
namespace {

// As DOS: handles after the five standard ones.
constexpr uint16_t kFirstHandle = 5;
constexpr int kHandles = 16;

struct Handle {
  bool open = false;
  // Whether DosClose closes fd as well; otherwise it just frees the slot.
  bool owned = false;
  int fd = -1;
};

Handle g_handles[kHandles];
std::string g_reason;
// Set once Lookup has found the handle, whether or not the call then succeeds; a call on an
// unknown handle leaves the earlier value.
uint16_t g_failed_handle = 0;
// Read inside a signal handler, hence a type that is loaded whole.
volatile sig_atomic_t g_progress_shown = 0;

// Null for a number out of range and for a free slot alike. Handle 7 is slot 2, and the pointer
// leads into the table itself, so DosClose can clear the slot through it.
Handle* Lookup(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kHandles) return nullptr;
  Handle* h = &g_handles[handle - kFirstHandle];
  return h->open ? h : nullptr;
}

// The text stays until the next failure; a success does not clear it.
uint16_t Fail(int error) {
  g_reason = strerror(error);
  return host::DosErrorFromErrno(error);
}

void EndBySignal(int signal_number) {
  host::RemovePendingTemporary();
  if (g_progress_shown) {
    static constexpr char kErase[] = "\r\x1b[K";
    // write may be called in a signal handler, stdio may not. The size less one leaves out the
    // closing zero, so four bytes go out.
    const ssize_t n = write(STDERR_FILENO, kErase, sizeof kErase - 1);
    (void)n;
  }
  // A signal is blocked while its handler runs, so it needs both its default action back and
  // unblocking before raise can end the program. The parent then sees an end by this signal, not
  // an exit code.
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal_number);
}

}  // namespace

std::vector<std::string> Arguments(int argc, const void* argv) {
  const char* const* words = static_cast<const char* const*>(argv);
  std::vector<std::string> args;
  for (int i = 1; i < argc; i++) args.emplace_back(words[i]);
  return args;
}

// Takes the lowest free slot. On failure the descriptor stays open and the caller's, owned or not,
// which is why OpenInput closes its own.
uint16_t AdoptDescriptor(intptr_t descriptor, bool owned, uint16_t* handle) {
  for (int i = 0; i < kHandles; i++) {
    if (g_handles[i].open) continue;
    g_handles[i] = Handle{true, owned, static_cast<int>(descriptor)};
    *handle = static_cast<uint16_t>(kFirstHandle + i);
    return 0;
  }
  return Fail(EMFILE);
}

intptr_t StandardInput() { return STDIN_FILENO; }
intptr_t StandardOutput() { return STDOUT_FILENO; }

uint16_t OpenInput(const std::string& name, uint16_t* handle, std::string* reason) {
  int fd;
  do {
    fd = open(name.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  struct stat st;
  uint16_t error = 0;
  if (fd < 0) {
    error = Fail(errno);
    if (errno == ENOENT) {
      // A missing folder on the way is "path not found", as DOS tells them.
      const size_t slash = name.find_last_of('/');
      struct stat fs;
      // A name right under the root, as /a.txt, has an empty folder part and is left out. For
      // in/a.txt the folder looked up is "in".
      if (slash != std::string::npos && slash > 0 &&
          (stat(name.substr(0, slash).c_str(), &fs) != 0 || !S_ISDIR(fs.st_mode))) {
        error = kDosPathNotFound;
      }
    }
  } else if (fstat(fd, &st) != 0) {
    error = Fail(errno);
  } else if (S_ISDIR(st.st_mode)) {
    // Opening a directory for reading succeeds, so it is refused here. Fail is called for its
    // text; its number is replaced.
    error = Fail(EISDIR);
    error = kDosAccessDenied;
  } else if ((error = AdoptDescriptor(fd, true, handle)) == 0) {
    return 0;
  }
  // Every failure ends here, with fd open unless open itself failed. The reason is stored already,
  // so an errno set by close cannot change it.
  if (fd >= 0) close(fd);
  *reason = g_reason;
  return error;
}

uint64_t FileSize(uint16_t handle) {
  const Handle* h = Lookup(handle);
  struct stat st;
  if (h == nullptr || fstat(h->fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<uint64_t>(st.st_size);
}

void HoldInput(const std::string& name) {
  // A name that reaches no file fails when it is opened, in its turn.
  host::FileHoldInput(name);
}

// The lead cut off is the name and two characters: for a.txt the reason starts at index 7. A
// failure without that lead is passed on whole.
uint16_t CheckOutput(const std::string& name, std::string* reason) {
  const uint16_t error = host::FileCheckOutput(name);
  if (error != 0) {
    // The host tells the failure after the name.
    const std::string failure = host::LastFileFailure();
    *reason = failure.compare(0, name.size() + 2, name + ": ") == 0
                  ? failure.substr(name.size() + 2)
                  : failure;
  }
  return error;
}

namespace {

// Whether st is a file that an output spoils (no device), and st and other
// are one file.
bool SameStore(const struct stat& st, const struct stat& other) {
  // Inode numbers repeat across file systems, so the device must match too.
  return !S_ISCHR(st.st_mode) && st.st_dev == other.st_dev && st.st_ino == other.st_ino;
}

}  // namespace

bool StandardOutputIsTheFile(const std::string& name) {
  struct stat out, file;
  return fstat(STDOUT_FILENO, &out) == 0 && stat(name.c_str(), &file) == 0 && SameStore(out, file);
}

bool StandardOutputIsStandardInput() {
  struct stat out, in;
  return fstat(STDOUT_FILENO, &out) == 0 && fstat(STDIN_FILENO, &in) == 0 && SameStore(out, in);
}

std::string LastReason() { return g_reason; }
uint16_t LastFailedHandle() { return g_failed_handle; }

void WriteStandardError(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
    // Interrupted before storing anything: the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void NoteProgressLine(bool shown) { g_progress_shown = shown; }

uint64_t MonotonicMilliseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // For 2 s and 345678901 ns this gives 2345.
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

void InstallInterruptCleanup() {
  // A write past the file size limit (ulimit -f) fails with EFBIG, a full
  // disk, instead of killing the program with its temporary file left.
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = EndBySignal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    struct sigaction old;
    // A signal that the program was started to ignore stays ignored.
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
}

}  // namespace batch_host

// ---- The DOS calls of pc.h that the run time makes ------------------------

uint16_t DosOpen(const uint8_t* name, uint8_t length, uint16_t* handle) {
  // The text outlives this local string, as Fail has kept it for LastReason.
  std::string reason;
  return batch_host::OpenInput(std::string(reinterpret_cast<const char*>(name), length), handle,
                               &reason);
}

// The program's outputs are made by host::FileReplacement and handed in: it
// creates no file by a DOS name.
uint16_t DosCreate(const uint8_t*, uint8_t, uint16_t* handle) {
  *handle = 0;
  return kDosAccessDenied;
}

uint16_t DosRead(uint16_t handle, uint8_t* buffer, uint32_t count, uint32_t* got) {
  *got = 0;
  const batch_host::Handle* h = batch_host::Lookup(handle);
  if (h == nullptr) return batch_host::Fail(EBADF);
  batch_host::g_failed_handle = handle;
  ssize_t n;
  // One successful read is enough, so fewer bytes than count may arrive; none, with 0 returned, is
  // the end of the input.
  do {
    n = read(h->fd, buffer, count);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return batch_host::Fail(errno);
  *got = static_cast<uint32_t>(n);
  return 0;
}

// A write that stores nothing, with no reason given, is a full disk.
uint16_t DosWrite(uint16_t handle, const uint8_t* buffer, uint32_t count, uint32_t* written) {
  *written = 0;
  const batch_host::Handle* h = batch_host::Lookup(handle);
  if (h == nullptr) return batch_host::Fail(EBADF);
  batch_host::g_failed_handle = handle;
  // write may store just a part: after 60 of 100 bytes, the next asks for 40 from offset 60. On
  // failure *written tells what was stored.
  while (*written < count) {
    const ssize_t n = write(h->fd, buffer + *written, count - *written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return batch_host::Fail(errno);
    if (n == 0) return batch_host::Fail(ENOSPC);
    *written += static_cast<uint32_t>(n);
  }
  return 0;
}

uint16_t DosClose(uint16_t handle) {
  batch_host::Handle* h = batch_host::Lookup(handle);
  if (h == nullptr) return batch_host::Fail(EBADF);
  batch_host::g_failed_handle = handle;
  // Copied before the slot is cleared, which happens even if close then fails, so the handle is
  // free for reuse either way.
  const batch_host::Handle closing = *h;
  *h = batch_host::Handle();
  // An interrupted close counts as done: the descriptor may be released already, and a second
  // close could hit another file given its number.
  if (closing.owned && close(closing.fd) != 0 && errno != EINTR) return batch_host::Fail(errno);
  return 0;
}

void DosWriteStdout(const uint8_t* text, uint16_t length) {
  const ssize_t n = write(STDOUT_FILENO, text, length);
  (void)n;
}

void DosTellNotice(const uint8_t* text, uint16_t length) {
  batch_host::WriteStandardError(std::string(reinterpret_cast<const char*>(text), length) + "\n");
}

// Nothing to take over or restore here, since signals go to InstallInterruptCleanup's handler.
void DosTakeOverInterrupts() {}
void DosRestoreInterrupts() {}
void KbdRestoreBreak() {}
uint16_t DosCloseConsole() { return 0; }
void DosExplainLastError() {}
void DosExit(uint8_t code) { exit(code); }
