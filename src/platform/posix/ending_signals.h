// The signals after which lindra-batch removes an output's temporary file
// (and waits for its workers to do the same) before it ends by them:
// Ctrl-C, a hang-up, ...  The one list of them, and a block of them.
#ifndef LINDRA_PLATFORM_POSIX_ENDING_SIGNALS_H_
#define LINDRA_PLATFORM_POSIX_ENDING_SIGNALS_H_

#include <signal.h>

namespace host {

inline constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// Blocks the ending signals for as long as it lives, so that what the
// handler looks at (a temporary file and its record, the workers) comes and
// goes at once.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kEndingSignals) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~EndingSignalsBlocked() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  EndingSignalsBlocked(const EndingSignalsBlocked&) = delete;
  EndingSignalsBlocked& operator=(const EndingSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_ENDING_SIGNALS_H_
