// The keys of a redirected standard input: a DOS text file of the bytes a
// user would type.  CR, LF and CR LF each give one Enter; a 00h byte and the
// byte after it give a key without a character code, with that byte as its
// scan code (an arrow key, for example); every other byte is its own key.
#ifndef LINDRA_PLATFORM_DOS_KEY_STREAM_H_
#define LINDRA_PLATFORM_DOS_KEY_STREAM_H_

#include <stdint.h>

namespace dos {

// The Enter key as it comes from a file: a character code, no scan code.
constexpr uint16_t kEnterKey = 0x000D;

class KeyStream {
 public:
  // Takes the next byte of the input; true with *key set when the byte
  // completes a key.
  bool Feed(uint8_t byte, uint16_t* key);

 private:
  bool last_was_cr_ = false;
  bool scan_code_next_ = false;
};

}  // namespace dos

#endif  // LINDRA_PLATFORM_DOS_KEY_STREAM_H_
