#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/batch/batch_process.h"
#include "platform/batch/workers.h"
#include "platform/hosted/replace_file.h"
#include "platform/posix/ending_signals.h"
#include "platform/posix/standard_streams.h"

namespace batch_host {
namespace {

volatile sig_atomic_t g_progress_shown = 0;

// Ends the program as the signal would have, once the temporary file is
// gone and the progress line erased, and every worker has ended by it too
// (each removes its own temporary file): only what a handler may call.
void EndBySignal(int signal_number) {
  host::RemovePendingTemporary();
  if (g_progress_shown) {
    static constexpr char kErase[] = "\r\x1b[K";
    const ssize_t n = write(STDERR_FILENO, kErase, sizeof kErase - 1);
    (void)n;
  }
  EndTheRunBy(signal_number);
}

uint64_t SizeOf(const struct stat& st) {
  return S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
}

}  // namespace

std::vector<std::string> Arguments(int argc, const void* argv) {
  const char* const* words = static_cast<const char* const*>(argv);
  std::vector<std::string> args;
  for (int i = 1; i < argc; i++) args.emplace_back(words[i]);
  return args;
}

void TakeStandardStreams() {
  // /dev/null in their place (the host's file handles know them closed);
  // a failure to open it leaves them closed, and a file may then take one
  // of their numbers: the run goes on all the same, and the held-files
  // rule keeps it from writing there.
  host::OpenClosedStandardStreams();
}

uint64_t SizeOfFile(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 ? SizeOf(st) : 0;
}

uint64_t SizeOfStandardInput() {
  struct stat st;
  return fstat(STDIN_FILENO, &st) == 0 ? SizeOf(st) : 0;
}

void WriteStandardError(std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDERR_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }
bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

unsigned StandardErrorColumns() {
  struct winsize size;
  return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

void NoteProgressLine(bool shown) { g_progress_shown = shown; }

uint64_t MonotonicMilliseconds() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
}

void InstallInterruptCleanup() {
  // A write past the file size limit (ulimit -f) fails with EFBIG, a full
  // disk, instead of killing the program with its temporary file left.
  signal(SIGXFSZ, SIG_IGN);
  // Every other signal that would end the program removes the temporary
  // file first, then ends it by that signal.
  const sigset_t ending = host::RunEndingSignals();
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = EndBySignal;
  action.sa_mask = ending;
  for (int s = 1; s < NSIG; s++) {
    if (sigismember(&ending, s) != 1) continue;
    struct sigaction old;
    // A signal that the program was started to ignore stays ignored.
    if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
}

}  // namespace batch_host
