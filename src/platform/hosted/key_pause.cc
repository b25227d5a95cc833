/*
 * Waits for input and drops what comes, over and over, until kKeyPauseMs have passed since the
 * last drop.
 */
#include "platform/hosted/key_pause.h"

namespace host {

void DropUntilPause(const KeyWaits& waits) {
  long long quiet_since = waits.now_ms();
  for (;;) {
    if (waits.stop && waits.stop()) return;
    // Input dropped at 30 puts the end at 80; a signal at 40 leaves 40 ms to wait.
    const long long left = quiet_since + kKeyPauseMs - waits.now_ms();
    if (left <= 0) return;
    switch (waits.wait(static_cast<int>(left))) {
      case KeyWaits::Wait::kInput:
        if (!waits.drop()) return;
        quiet_since = waits.now_ms();
        break;
      case KeyWaits::Wait::kQuiet:
      case KeyWaits::Wait::kInterrupted:
        break;  // the clock tells whether the pause is whole
      case KeyWaits::Wait::kEnd:
        return;
    }
  }
}

}  // namespace host
