// The keyboard through the console's key events, read one at a time.
#ifndef LINDRA_PLATFORM_WINDOWS_CONSOLE_KEYBOARD_H_
#define LINDRA_PLATFORM_WINDOWS_CONSOLE_KEYBOARD_H_

#include <stdint.h>
#include <windows.h>

#include <deque>

#include "platform/windows/key_event.h"

namespace host {

class ConsoleKeyboard {
 public:
  explicit ConsoleKeyboard(HANDLE in) : in_(in) {}

  enum class Got {
    kKey,      // *key holds the next key
    kRefused,  // a character was typed that cannot be taken
    kBreak,    // the break flag is set (also when it comes during the wait)
  };
  // Waits for the next key.  Once the console is gone every key is Enter.
  Got Read(uint16_t* key);
  // Drops the keys typed ahead.
  void Flush();

 private:
  struct Entry {
    Got got;
    uint16_t key;
  };
  // Waits for key events and queues what they give; false when the console
  // cannot be read.
  bool Fill();

  HANDLE in_;
  KeyEventDecoder decoder_;
  std::deque<Entry> entries_;
  bool gone_ = false;
};

}  // namespace host

#endif  // LINDRA_PLATFORM_WINDOWS_CONSOLE_KEYBOARD_H_
