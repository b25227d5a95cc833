/*
 * Feed turns bytes into keys one at a time, remembering between calls only a preceding CR or 00h.
 */
#include "platform/dos/key_stream.h"

namespace dos {

bool KeyStream::Feed(uint8_t byte, uint16_t* key) {
  // Comes before the switch, so a scan code of 0Dh is neither Enter nor a CR.
  if (scan_code_next_) {
    scan_code_next_ = false;
    *key = static_cast<uint16_t>(byte << 8);
    return true;
  }
  const bool after_cr = last_was_cr_;
  last_was_cr_ = byte == '\r';
  switch (byte) {
    case 0x00:
      scan_code_next_ = true;
      return false;
    case '\n':
      if (after_cr) return false;  // CR LF is one line end
      *key = kEnterKey;
      return true;
    case '\r':
      *key = kEnterKey;
      return true;
    default:
      *key = byte;
      return true;
  }
}

}  // namespace dos
