// The keys typed at the terminal, in raw mode: its bytes through KeyDecoder,
// and the terminal's answers to cursor-position queries taken out of them.
#ifndef LINDRA_PLATFORM_POSIX_TERMINAL_KEYS_H_
#define LINDRA_PLATFORM_POSIX_TERMINAL_KEYS_H_

#include <stddef.h>
#include <stdint.h>

#include <deque>

#include "platform/posix/key_decoder.h"
#include "platform/posix/key_source.h"

namespace host {

class TerminalKeys : public KeySource {
 public:
  explicit TerminalKeys(int fd) : fd_(fd) {}

  // Called once the terminal is in raw mode: the bytes pending now were
  // typed in the shell's modes, which turned each Enter (CR) into LF, so each
  // LF among them is Enter again.  A Ctrl-J typed later stays what it is.
  void TakeTypedAhead();
  // Once the terminal has hung up every key is Enter.
  uint16_t Read() override;
  // Drops the keys decoded and not yet read, and what the terminal sends
  // meanwhile, up to its first pause (DropUntilPause).
  void Flush() override;

  // Sends CSI 6n to out_fd and waits up to timeout_ms for the answer; keys
  // typed meanwhile are kept.  Returns 0-based values; col and row are left
  // as they were when there is no answer.
  bool QueryCursorPosition(int out_fd, int timeout_ms, int* col, int* row);
  // Before the program ends: waits a little for an answer still awaited and
  // for the end of a paste still open, so that the shell never finds them
  // in its input.
  void DrainAnswers(int timeout_ms);

 private:
  // Reads what is there, waiting at most timeout_ms (-1: until something
  // comes or the break flag is set).  False once the terminal has hung up.
  // An unfinished sequence ends after about 50 ms without its next byte,
  // unless whole_sequences: then it may take all of timeout_ms, as an
  // answer that the terminal sends in pieces may.
  bool Fill(int timeout_ms, bool whole_sequences = false);
  // Reads and decodes what the terminal has sent; false when it has hung up.
  bool ReadSome();
  void Decode(const uint8_t* bytes, size_t length);
  // Reads until no position answer is awaited (and, with paste_too, no
  // paste is open); false on timeout or end.
  bool WaitForAnswers(int timeout_ms, bool paste_too = false);

  int fd_;
  bool at_end_ = false;
  KeyDecoder decoder_;
  std::deque<uint16_t> keys_;
  size_t cooked_left_ = 0;  // bytes still to come that were typed before raw mode
};

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_TERMINAL_KEYS_H_
