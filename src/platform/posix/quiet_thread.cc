#include "platform/posix/quiet_thread.h"

#include <pthread.h>
#include <signal.h>

#include <system_error>

namespace host {

// The new thread inherits the mask of the thread that starts it, so every
// signal is blocked around the start: none can reach the new thread before
// it runs.
bool StartQuietThread(std::thread* thread, std::function<void()> run) {
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  bool started = true;
  try {
    *thread = std::thread(std::move(run));
  } catch (const std::system_error&) {
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return started;
}

}  // namespace host
