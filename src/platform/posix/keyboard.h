// The keyboard: keys from the terminal in raw mode, or the bytes of a
// redirected standard input.
#ifndef LINDRA_PLATFORM_POSIX_KEYBOARD_H_
#define LINDRA_PLATFORM_POSIX_KEYBOARD_H_

#include <stdint.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/key_stream.h"
#include "platform/posix/key_decoder.h"

namespace host {

class Keyboard {
 public:
  // From a terminal the keys go through KeyDecoder.  From anything else the
  // UTF-8 lines are the keys, as KeyStream makes them (at the end of the
  // input every key read is Enter).  A negative fd is an input that has
  // already ended (only the keys of FeedForTest come).
  Keyboard(int fd, bool terminal);
  // For tests of the program: an input that has ended, whose bytes (given
  // to FeedForTest) are keys as a PC keyboard types them, one a byte, with
  // LF as well as CR the Enter key; no line of them is refused.
  static Keyboard TypedForTest();

  // Called once the terminal is in raw mode: the bytes pending now were
  // typed in the shell's modes, which turned each Enter (CR) into LF, so each
  // LF among them is Enter again.  A Ctrl-J typed later stays what it is.
  void TakeTypedAhead();
  // Waits for the next key.  Returns 0 as soon as the break flag is set
  // (BreakHit in signals.h), also in the middle of the wait, and when a line
  // of a redirected input is refused (refused() then tells).
  uint16_t Read();
  // A line of a redirected input that cannot be typed as it stands: the
  // program must end without acting on it.  RefusalMessage says why.
  bool refused() const { return refused_; }
  // The errno of a redirected input that could not be read (0: none).  Read
  // then returns 0 for ever: the keys are neither ended nor whole, and the
  // program must end saying why.
  int read_error() const { return read_error_; }
  std::string RefusalMessage() const;
  // Drops the keys typed ahead: those decoded and not yet read, and at a
  // terminal what it has sent meanwhile, up to its first pause of about
  // 50 ms (at most 2 s).
  void Flush();
  // Called when a key typed at a terminal is refused (see KeyDecoder): the
  // bell, so that the user hears that it was not taken.  The keys that came
  // with it are then dropped (Flush), up to and past its Enter: a paste or
  // keys typed ahead with a refused key never end a name, while a key typed
  // on its own after the bell is taken.
  void SetRefusalBell(void (*bell)()) { bell_ = bell; }

  // Sends CSI 6n to out_fd and waits up to timeout_ms for the answer; keys
  // typed meanwhile are kept.  Only for a terminal.  Returns 0-based values;
  // col and row are left as they were when there is no answer.
  bool QueryCursorPosition(int out_fd, int timeout_ms, int* col, int* row);
  // Before the program ends: waits a little for an answer still awaited, so
  // that the shell never finds it in its input.
  void DrainAnswers(int timeout_ms);

  // For tests: bytes as if they had been read from the input.
  void FeedForTest(const uint8_t* bytes, int length);

 private:
  // Reads what is there, waiting at most timeout_ms (-1: until something
  // comes or the break flag is set).  False at the end of the input.  An
  // unfinished sequence ends after about 50 ms without its next byte, unless
  // whole_sequences: then it may take all of timeout_ms, as an answer that
  // the terminal sends in pieces may.
  bool Fill(int timeout_ms, bool whole_sequences = false);
  void Decode(const uint8_t* bytes, int length);
  // At the end of the input: what an unfinished sequence still gives.
  void FinishInput();
  // A key refused by the decoder marks its place among the keys: at, where
  // the keys of the byte just fed begin.
  void MarkRefusal(size_t at);
  // Read reaches the mark: the bell, and the keys that came with it dropped.
  void Refuse();
  // Reads until no position answer is awaited; false on timeout or end.
  bool WaitForAnswers(int timeout_ms);
  // The next key of a redirected input, false when there is none yet.
  bool TakeRedirected(uint16_t* key);

  int fd_;
  bool terminal_;
  bool at_end_ = false;
  bool refused_ = false;
  int read_error_ = 0;
  bool typed_ = false;  // TypedForTest
  void (*bell_)() = nullptr;
  KeyDecoder decoder_;
  std::deque<uint16_t> keys_;  // from a terminal
  platform::KeyStream stream_{platform::KeyStream::Encoding::kUtf8};
  std::vector<uint8_t> bytes_;  // a redirected input's bytes not yet in stream_
  size_t next_byte_ = 0;
  size_t cooked_left_ = 0;  // bytes still to come that were typed before raw mode
};

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_KEYBOARD_H_
