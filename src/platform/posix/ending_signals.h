// The signals after which lindra-batch removes an output's temporary file
// (and waits for its workers to do the same) before it ends by them: every
// signal that ends a process and may be caught, as signals.h lists them
// (AddEndingSignals), but SIGXFSZ, which the program ignores so that a
// write past the file size limit fails as a full disk.  A block of them.
#ifndef LINDRA_PLATFORM_POSIX_ENDING_SIGNALS_H_
#define LINDRA_PLATFORM_POSIX_ENDING_SIGNALS_H_

#include <signal.h>

#include "platform/posix/signals.h"

namespace host {

// The signals after which a run cleans up and ends by them.
inline sigset_t RunEndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  AddEndingSignals(&set);
  sigdelset(&set, SIGXFSZ);
  return set;
}

// Blocks the ending signals for as long as it lives, so that what the
// handler looks at (a temporary file and its record, the workers) comes and
// goes at once.
class EndingSignalsBlocked {
 public:
  EndingSignalsBlocked() {
    const sigset_t set = RunEndingSignals();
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
