// Where the POSIX host takes its keys from: the terminal (TerminalKeys) or
// a redirected standard input.
#ifndef LINDRA_PLATFORM_POSIX_KEY_SOURCE_H_
#define LINDRA_PLATFORM_POSIX_KEY_SOURCE_H_

#include <stdint.h>

namespace host {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for the next key, as KbdRead gives it: 0 as soon as the break
  // flag is set (BreakHit in signals.h), also in the middle of the wait;
  // kKeyRefused for a key that cannot be given as typed.
  virtual uint16_t Read() = 0;
  // Drops the keys typed ahead, as KbdFlush.
  virtual void Flush() = 0;
};

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_KEY_SOURCE_H_
