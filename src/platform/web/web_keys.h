// The page's keys as the PC's keyboard gives them: a key event of the page
// (its key name and modifiers) as one key, a paste as one act, and the keys
// waiting to be read.  Freestanding, so that it compiles for the page's
// WebAssembly and for its tests.
#ifndef LINDRA_PLATFORM_WEB_WEB_KEYS_H_
#define LINDRA_PLATFORM_WEB_WEB_KEYS_H_

#include <stdint.h>

namespace web {

// The text that the script hands in at once: a paste is cut here.
inline constexpr uint32_t kInputBytes = 65536;

// The modifiers of a key event, as the script passes them.
inline constexpr uint32_t kCtrl = 1;
inline constexpr uint32_t kAlt = 2;
inline constexpr uint32_t kShift = 4;
inline constexpr uint32_t kMeta = 8;

// The keys handed in and not yet read.
class KeyQueue {
 public:
  static constexpr uint32_t kCapacity = 8192;
  // False when the queue is full: the key is lost, as the PC's keyboard
  // buffer loses keys typed too far ahead.
  bool Put(uint16_t key);
  bool Take(uint16_t* key);
  uint32_t size() const { return count_; }
  uint32_t room() const { return kCapacity - count_; }
  void Clear() { first_ = count_ = 0; }

 private:
  uint16_t keys_[kCapacity] = {};
  uint32_t first_ = 0;
  uint32_t count_ = 0;
};

struct KeyEvent {
  bool taken = false;     // the event is a key of the PC (key holds it)
  bool is_break = false;  // Ctrl-C: the Ctrl-Break of a terminal
  uint16_t key = 0;
};

// The PC key of a page key event: name is KeyboardEvent.key in UTF-8
// ("a", "é", "Enter", "ArrowLeft", "F5" ...).  A character as its code page
// 437 byte (kKeyRefused when it has none, or is the glyph of a control
// code), Ctrl with a letter as its control code, Alt with a letter or a
// digit as the PC's Alt key, the named keys with their scan codes.  A
// modifier alone, a key that the PC has not, a key with Meta and the
// page's paste keys (Ctrl-V, Shift-Insert) are not taken: the browser keeps
// them.
KeyEvent TranslateKey(const uint8_t* name, uint32_t length, uint32_t modifiers);

// A paste, length bytes of UTF-8 text, added to keys as one act: each
// character as its code page 437 byte and each line end (CR, LF, CR LF) as
// Enter, when the line editor would take every one of them as it stands;
// else the one key kKeyRefused, so that no part of it ends a name.  A
// paste is refused for a character with no code page 437 form, the glyph
// of a control code, bytes that are no UTF-8, a tab or another control
// code that is no line end, a line of more characters than an answer holds,
// or more keys than the queue has room for.
void PasteKeys(const uint8_t* text, uint32_t length, KeyQueue& keys);

}  // namespace web

#endif  // LINDRA_PLATFORM_WEB_WEB_KEYS_H_
