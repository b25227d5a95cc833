// The keyboard: keys from the terminal in raw mode, or the bytes of a
// redirected standard input.
#ifndef LINDRA_PLATFORM_POSIX_KEYBOARD_H_
#define LINDRA_PLATFORM_POSIX_KEYBOARD_H_

#include <stdint.h>

#include <deque>

#include "platform/posix/key_decoder.h"

namespace host {

class Keyboard {
 public:
  // From a terminal the keys go through KeyDecoder.  From anything else the
  // bytes are the keys: CR, LF and CR LF each give one Enter, UTF-8 becomes
  // code page 437 (bytes that are no UTF-8 are taken as they are), and at the
  // end of the input every key read is Enter.  A negative fd is an input
  // that has already ended (only the keys of FeedForTest come).
  Keyboard(int fd, bool terminal);

  // Waits for the next key.  Returns 0 as soon as the break flag is set
  // (BreakHit in signals.h), also in the middle of the wait.
  uint16_t Read();
  // Drops the keys typed ahead.
  void Flush();

  // Sends CSI 6n to out_fd and waits up to timeout_ms for the answer; keys
  // typed meanwhile are kept.  Only for a terminal.  Returns 0-based values.
  bool QueryCursorPosition(int out_fd, int timeout_ms, int* col, int* row);
  // Before the program ends: waits a little for an answer still awaited, so
  // that the shell never finds it in its input.
  void DrainAnswers(int timeout_ms);

  // For tests: bytes as if they had been read from the input.
  void FeedForTest(const uint8_t* bytes, int length);

 private:
  // Reads what is there, waiting at most timeout_ms (-1: until something
  // comes or the break flag is set).  False at the end of the input.
  bool Fill(int timeout_ms);
  void Decode(const uint8_t* bytes, int length);
  // At the end of the input: what an unfinished sequence still gives.
  void FinishInput();
  // Reads until no position answer is awaited; false on timeout or end.
  bool WaitForAnswers(int timeout_ms);
  // A redirected input's bytes.
  void DecodePlain(uint8_t byte);
  void PushAscii(uint8_t byte);
  void PushKey(uint16_t key);
  void PushRawBytes();

  int fd_;
  bool terminal_;
  bool at_end_ = false;
  bool last_was_cr_ = false;
  KeyDecoder decoder_;
  platform::Utf8Decoder utf8_;
  uint8_t raw_[4] = {0, 0, 0, 0};  // the bytes of an unfinished UTF-8 character
  int raw_count_ = 0;
  std::deque<uint16_t> keys_;
};

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_KEYBOARD_H_
