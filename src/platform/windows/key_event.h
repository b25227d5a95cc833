// The console's key events as PC keys: the character code in the low byte,
// the scan code in the high byte.  Plain C++ without <windows.h> (the event
// comes as its fields), so that it is tested on the build machine.
#ifndef LINDRA_PLATFORM_WINDOWS_KEY_EVENT_H_
#define LINDRA_PLATFORM_WINDOWS_KEY_EVENT_H_

#include <stdint.h>

namespace host {

// The fields of a KEY_EVENT_RECORD that the keyboard needs.
struct ConsoleKeyEvent {
  bool key_down = true;
  uint16_t virtual_key = 0;
  uint16_t scan_code = 0;
  char16_t ch = 0;  // UTF-16: a character past U+FFFF comes as two events
};

class KeyEventDecoder {
 public:
  enum class Result {
    kNone,     // no key: a key release, a Shift or Ctrl on its own, half a pair
    kKey,      // *key is the PC key
    kRefused,  // a character that code page 437 cannot hold as itself
  };
  // Enter, Backspace, Esc and Tab are the PC's keys whatever character the
  // console gives with them; F11 and F12 are 8500h and 8600h, as the BIOS
  // gives them; another key without a character (a cursor or function key)
  // is its scan code alone.  A typed character is its code page 437 byte
  // (the rule of Cp437FromTyped) with the key's scan code.  A character
  // entered as Alt and digits on the keypad comes with the release of Alt.
  Result Decode(const ConsoleKeyEvent& event, uint16_t* key);

 private:
  char16_t high_surrogate_ = 0;
};

}  // namespace host

#endif  // LINDRA_PLATFORM_WINDOWS_KEY_EVENT_H_
