#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "platform/batch/workers.h"
#include "platform/hosted/replace_file.h"
#include "platform/posix/ending_signals.h"
#include "platform/posix/write_all.h"

namespace batch_host {
namespace {

// The workers that a signal must end, by slot: their process (0: a free
// slot) and the program's end of their pipe.  Changed only while the
// signals that end the program are blocked.
volatile pid_t g_workers[kMostWorkers];
int g_texts[kMostWorkers];
// In a worker: its end of the pipe.
int g_to_program = -1;

// A pipe holds this much of a worker's lines while the program writes
// those of the files before (the system may give less).
constexpr int kPipeBytes = 1 << 20;

}  // namespace

unsigned ProcessorCount() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<unsigned>(n) : 1;
}

bool StartWorker(int (*work)(void*), void* context, Worker* worker) {
  int slot = 0;
  while (slot < kMostWorkers && g_workers[slot] != 0) slot++;
  if (slot == kMostWorkers) return false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);  // a smaller pipe does as well, only slower
  pid_t pid;
  {
    host::EndingSignalsBlocked blocked;
    pid = fork();
    if (pid == 0) {
      // The worker: it ends no other worker, and reads no other's pipe.
      for (int i = 0; i < kMostWorkers; i++) {
        if (g_workers[i] != 0) close(g_texts[i]);
        g_workers[i] = 0;
      }
      close(fds[0]);
      g_to_program = fds[1];
    } else if (pid > 0) {
      g_workers[slot] = pid;
      g_texts[slot] = fds[0];
    }
  }
  if (pid == 0) _exit(work(context) & 0xFF);
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return false;
  }
  worker->process = pid;
  worker->text = fds[0];
  worker->slot = slot;
  return true;
}

void SendToProgram(std::string_view text) { host::WriteAll(g_to_program, text); }

void WaitForWorkers(const Worker* workers, const bool* watch, bool* ready, size_t n) {
  std::vector<pollfd> polled;
  std::vector<size_t> which;
  for (size_t i = 0; i < n; i++) {
    ready[i] = false;
    if (!watch[i]) continue;
    polled.push_back(pollfd{workers[i].text, POLLIN, 0});
    which.push_back(i);
  }
  if (polled.empty()) return;
  if (poll(polled.data(), polled.size(), -1) <= 0) return;  // interrupted: the caller looks again
  for (size_t k = 0; k < polled.size(); k++) {
    if (polled[k].revents != 0) ready[which[k]] = true;
  }
}

long ReadWorker(const Worker& worker, char* buffer, size_t size) {
  const ssize_t n = read(worker.text, buffer, size);
  return n >= 0 ? static_cast<long>(n) : -1;
}

int EndWorker(Worker* worker) {
  int status = 0;
  pid_t got;
  do {
    got = waitpid(worker->process, &status, 0);
  } while (got < 0 && errno == EINTR);
  {
    host::EndingSignalsBlocked blocked;
    g_workers[worker->slot] = 0;
  }
  close(worker->text);
  *worker = Worker();
  if (got < 0) return -SIGKILL;
  return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// The signals by which a person or a reader that went away ends a run:
// a worker ended by one of them ends the program by it too.  A worker ended
// by any other (a crash, SIGKILL) fails its file only.
bool EndsTheRun(int signal) {
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    if (s == signal) return true;
  }
  return false;
}

void EndWorkersBySignal(int signal) {
  for (int i = 0; i < kMostWorkers; i++) {
    if (g_workers[i] != 0) kill(g_workers[i], signal);
  }
  for (int i = 0; i < kMostWorkers; i++) {
    if (g_workers[i] == 0) continue;
    while (waitpid(g_workers[i], nullptr, 0) < 0 && errno == EINTR) {
    }
    g_workers[i] = 0;
  }
}

void EndTheRunBy(int signal) {
  EndWorkersBySignal(signal);
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);
}

std::string SignalName(int signal) {
  const char* name = strsignal(signal);
  return name != nullptr ? name : "signal " + std::to_string(signal);
}

std::string PlaceOfOutput(const std::string& name) {
  struct stat st;
  if (stat(name.c_str(), &st) == 0) {
    return "file " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  }
  if (errno != ENOENT || lstat(name.c_str(), &st) == 0) return "";  // a link to nothing
  const size_t slash = name.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  // A folder may ignore the letter case, and some file systems drop a
  // name's last dots and blanks, or know it by a short name with a ~, or
  // take two spellings of one accented letter for one: such names are
  // told apart by nothing but their ASCII letters in one case.
  while (!base.empty() && (base.back() == '.' || base.back() == ' ')) base.pop_back();
  for (char& c : base) {
    if (static_cast<unsigned char>(c) >= 0x80 || c == '~') return "";
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return "new " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + "/" + base;
}

}  // namespace batch_host
