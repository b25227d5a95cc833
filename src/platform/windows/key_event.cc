#include "platform/windows/key_event.h"

#include "platform/cp437.h"
#include "platform/keys.h"

namespace host {
namespace {

// Windows' virtual-key codes (winuser.h's numbers) of the keys that need a
// rule of their own.
constexpr uint16_t kVkBack = 0x08;
constexpr uint16_t kVkTab = 0x09;
constexpr uint16_t kVkReturn = 0x0D;
constexpr uint16_t kVkShift = 0x10;
constexpr uint16_t kVkControl = 0x11;
constexpr uint16_t kVkMenu = 0x12;  // Alt
constexpr uint16_t kVkCapital = 0x14;
constexpr uint16_t kVkEscape = 0x1B;
constexpr uint16_t kVkLeftWin = 0x5B;
constexpr uint16_t kVkRightWin = 0x5C;
constexpr uint16_t kVkApps = 0x5D;
constexpr uint16_t kVkF11 = 0x7A;
constexpr uint16_t kVkF12 = 0x7B;
constexpr uint16_t kVkNumLock = 0x90;
constexpr uint16_t kVkScroll = 0x91;
constexpr uint16_t kVkLeftShift = 0xA0;
constexpr uint16_t kVkRightMenu = 0xA5;

// Keys that change the next key and give none of their own.
bool IsModifier(uint16_t vk) {
  return vk == kVkShift || vk == kVkControl || vk == kVkMenu || vk == kVkCapital ||
         vk == kVkNumLock || vk == kVkScroll || vk == kVkLeftWin || vk == kVkRightWin ||
         vk == kVkApps || (vk >= kVkLeftShift && vk <= kVkRightMenu);
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The PC key that a virtual key gives whatever its character; 0 for none.
uint16_t FixedKey(uint16_t vk) {
  switch (vk) {
    case kVkReturn:
      return kKeyEnter;
    case kVkBack:
      return kKeyBackspace;
    case kVkEscape:
      return kKeyEsc;
    case kVkF11:
      return ScanKey(kScanF11);
    case kVkF12:
      return ScanKey(kScanF12);
  }
  return 0;
}

}  // namespace

KeyEventDecoder::Result KeyEventDecoder::Decode(const ConsoleKeyEvent& event, uint16_t* key) {
  *key = 0;
  // Alt and keypad digits: the character comes with the release of Alt.
  const bool alt_code = !event.key_down && event.virtual_key == kVkMenu && event.ch != 0;
  if (!event.key_down && !alt_code) return Result::kNone;
  if (!alt_code) {
    if (uint16_t fixed = FixedKey(event.virtual_key)) {
      high_surrogate_ = 0;
      *key = fixed;
      return Result::kKey;
    }
    // Tab with a character (Shift-Tab has none: a key of its scan code).
    if (event.virtual_key == kVkTab && event.ch == '\t') {
      *key = kKeyTab;
      return Result::kKey;
    }
  }
  if (event.ch == 0) {
    if (IsModifier(event.virtual_key) || event.scan_code == 0) return Result::kNone;
    *key = static_cast<uint16_t>((event.scan_code & 0xFF) << 8);
    return Result::kKey;
  }
  char32_t c = event.ch;
  if (IsHighSurrogate(event.ch)) {
    high_surrogate_ = event.ch;
    return Result::kNone;
  }
  if (IsLowSurrogate(event.ch)) {
    if (high_surrogate_ == 0) return Result::kRefused;
    c = 0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xD800) << 10) + (event.ch - 0xDC00);
  }
  high_surrogate_ = 0;
  const int byte = platform::Cp437FromTyped(c);
  if (byte < 0) return Result::kRefused;
  const uint16_t scan = alt_code ? 0 : static_cast<uint16_t>(event.scan_code & 0xFF);
  *key = static_cast<uint16_t>(scan << 8 | byte);
  return Result::kKey;
}

}  // namespace host
