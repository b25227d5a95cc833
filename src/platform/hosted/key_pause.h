// Dropping keys up to the keyboard's next pause: what the line editor asks
// for (KbdFlush) when it refuses a key, so that the keys that came with it,
// the rest of a paste or of keys typed ahead, never end a name.  A burst of
// keys ends with the first pause of kKeyPauseMs without one; a signal that
// cuts a wait short is no pause, and there is no limit after which the rest
// is taken.  The same on every host that reads a terminal or a console; each
// hands in its clock and its wait.
#ifndef LINDRA_PLATFORM_HOSTED_KEY_PAUSE_H_
#define LINDRA_PLATFORM_HOSTED_KEY_PAUSE_H_

#include <functional>

namespace host {

inline constexpr int kKeyPauseMs = 50;

struct KeyWaits {
  enum class Wait {
    kInput,        // input has come
    kQuiet,        // none came in the time given
    kInterrupted,  // a signal or another event cut the wait short
    kEnd,          // the input has ended or cannot be read: nothing more comes
  };
  // A monotonic clock in milliseconds.
  std::function<long long()> now_ms;
  // Waits at most timeout_ms for input.
  std::function<Wait(int timeout_ms)> wait;
  // Reads what has come and drops its keys; false when nothing more comes.
  std::function<bool()> drop;
  // Whether to stop at once (a Ctrl-Break pressed meanwhile).
  std::function<bool()> stop;
};

// Drops what comes until kKeyPauseMs pass without input, the input ends,
// or stop says so.
void DropUntilPause(const KeyWaits& waits);

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_KEY_PAUSE_H_
