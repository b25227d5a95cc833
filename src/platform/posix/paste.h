// A bracketed paste: what the terminal sends between CSI 200~ and CSI 201~
// while the program has asked for brackets (CSI ?2004h).  A paste is one
// act: it is taken as the same keys typed only when the line editor would
// take every one of them as it stands, and is refused whole otherwise, so
// that no part of it ends a name.
#ifndef LINDRA_PLATFORM_POSIX_PASTE_H_
#define LINDRA_PLATFORM_POSIX_PASTE_H_

#include <stdint.h>

#include <deque>
#include <vector>

#include "platform/utf8.h"

namespace host {

class Paste {
 public:
  // Takes the next byte after CSI 200~.  True once the paste's closing
  // CSI 201~ has come: Finish then gives its keys.
  bool Feed(uint8_t byte);
  // Appends the paste's keys: each character as its code page 437 byte, each
  // line end (CR, LF, CR LF) as Enter.  When a key would be refused or
  // dropped by the line editor (a character with no code page 437 form, the
  // glyph of a control code, bytes that are no UTF-8, a tab, Esc or another
  // control code that is no line end, more characters in a line than an
  // answer holds), the one key kKeyRefused instead.  Then starts afresh.
  void Finish(std::deque<uint16_t>& keys);
  // The keys typed ahead are dropped while the paste is still open: it
  // gives no key at all when it ends.
  void Drop() { dropped_ = true; }

 private:
  void Content(uint8_t byte);
  void AddKey(uint16_t key, bool character);

  std::vector<uint16_t> keys_;
  bool refused_ = false;
  bool dropped_ = false;
  int closing_matched_ = 0;  // bytes of CSI 201~ seen so far
  int line_chars_ = 0;
  bool after_cr_ = false;
  platform::Utf8Decoder utf8_;
};

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_PASTE_H_
