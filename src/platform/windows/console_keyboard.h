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

  // Waits for the next key; false as soon as the break flag is set (also
  // when it comes during the wait).  A character that cannot be taken as
  // typed is kKeyRefused.  Once the console is gone every key is Enter.
  bool Read(uint16_t* key);
  // Drops the keys typed ahead and what keeps arriving up to the console's
  // next pause (DropUntilPause).
  void Flush();

 private:
  // Waits for key events and queues what they give; false when the console
  // cannot be read.
  bool Fill();
  // Reads the events that are there and queues their keys.
  bool ReadEvents();

  HANDLE in_;
  KeyEventDecoder decoder_;
  std::deque<uint16_t> keys_;
  bool gone_ = false;
};

}  // namespace host

#endif  // LINDRA_PLATFORM_WINDOWS_CONSOLE_KEYBOARD_H_
