// Turns the bytes that a terminal sends for keys into PC key codes: the
// character code in the low byte, the BIOS scan code in the high byte.  A
// small state machine over the byte stream: plain bytes, UTF-8 sequences,
// CSI and SS3 escape sequences, and the terminal's cursor-position answer.
#ifndef LINDRA_PLATFORM_POSIX_KEY_DECODER_H_
#define LINDRA_PLATFORM_POSIX_KEY_DECODER_H_

#include <stdint.h>

#include <deque>

#include "platform/cp437.h"
#include "platform/posix/paste.h"
#include "platform/utf8.h"

namespace host {

class KeyDecoder {
 public:
  // Feeds one byte from the terminal; whole keys are appended to keys.
  //  - CR is Enter, Tab is Tab, 7Fh and 08h are Backspace (the keys of
  //    platform/keys.h); other bytes below 80h are themselves (scan code 0).
  //  - A UTF-8 character becomes the code page 437 byte that shows exactly
  //    it.  One that the program cannot store as typed (no such byte, or
  //    the glyph of a control code, which would act as that code) and bytes
  //    that are no UTF-8 give kKeyRefused, which the line editor refuses
  //    with the bell.
  //  - Cursor and function keys (CSI and SS3 sequences) become keys without
  //    a character code: Up 4800h, Down 5000h, Left 4B00h, Right 4D00h,
  //    Home 4700h, End 4F00h, PgUp 4900h, PgDn 5100h, Ins 5200h, Del 5300h,
  //    F1-F10 3B00h-4400h, F11 8500h, F12 8600h; any other sequence is dropped.
  //  - Esc followed at once by a character (ASCII or UTF-8) is Alt with
  //    that key, as terminals send it: the PC's key without a character
  //    (Alt-A 1E00h, Alt-1 7800h, ...), or no key for one that has none
  //    (Alt-é); never the Esc key.  Esc alone becomes the Esc key at Timeout.
  //  - While an answer to a cursor-position query is awaited, CSI r;c R is
  //    that answer: it is taken out of the stream, not made a key.
  //  - CSI 200~ opens a bracketed paste: everything up to its CSI 201~
  //    gives the keys of one paste (see Paste), however long it takes.
  void Feed(uint8_t byte, std::deque<uint16_t>& keys);
  // True while a sequence is unfinished; the caller waits about 50 ms for its
  // next byte and calls Timeout when none comes.  An open paste is no
  // unfinished sequence.
  bool pending() const;
  // No byte followed: a lone Esc becomes the key 001Bh; an unfinished
  // sequence is dropped.
  void Timeout(std::deque<uint16_t>& keys);

  // Whether a bracketed paste is open: it ends with its closing sequence,
  // never at a Timeout.
  bool in_paste() const { return state_ == kPaste; }
  // Drops the open paste: it gives no key when it ends.
  void DropPaste() { paste_.Drop(); }
  // Whether the unfinished sequence is the start of CSI 200~, which opens a
  // paste: its rest may come later than a key's, over a slow link.
  bool opening_paste() const;

  void ExpectPositionAnswer() { answers_awaited_++; }
  int answers_awaited() const { return answers_awaited_; }
  // The last answer taken out of the stream (1-based row and column).
  bool TakePositionAnswer(int* row, int* col);

 private:
  enum State { kGround, kEsc, kCsi, kSs3, kUtf8, kPaste };
  // Each returns false when the byte ends the sequence without belonging to
  // it; Feed then takes the byte as the start of a new key.
  void FeedGround(uint8_t byte, std::deque<uint16_t>& keys);
  void PushChar(char32_t c, std::deque<uint16_t>& keys);
  bool FeedEsc(uint8_t byte, std::deque<uint16_t>& keys);
  bool FeedCsi(uint8_t byte, std::deque<uint16_t>& keys);
  bool FeedSs3(uint8_t byte, std::deque<uint16_t>& keys);
  bool FeedUtf8(uint8_t byte, std::deque<uint16_t>& keys);
  void StartSequence(State state);
  void AddDigit(uint8_t digit);
  void FinishCsi(uint8_t final_byte, std::deque<uint16_t>& keys);

  State state_ = kGround;
  int params_[4] = {0, 0, 0, 0};
  int param_count_ = 0;
  int digits_ = 0;  // the digits of the first parameter
  bool private_marker_ = false;
  bool intermediate_ = false;  // an intermediate byte: no key has one
  bool bracket_ = false;       // CSI [ x, the function keys of the Linux console
  bool alt_ = false;           // the UTF-8 character being decoded came with Alt
  platform::Utf8Decoder utf8_;
  Paste paste_;
  int answers_awaited_ = 0;
  bool have_answer_ = false;
  int answer_row_ = 0, answer_col_ = 0;
};

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_KEY_DECODER_H_
