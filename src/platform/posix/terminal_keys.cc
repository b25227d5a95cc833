#include "platform/posix/terminal_keys.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "platform/hosted/key_pause.h"
#include "platform/keys.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal.h"
#include "platform/posix/write_all.h"

namespace host {
namespace {

constexpr size_t kChunkBytes = 4096;
// How long the rest of an escape sequence may take to arrive; after that a
// lone Esc is the Esc key.
constexpr int kSequenceWaitMs = 50;
// How long the rest of the sequence that opens a paste may take: longer,
// as a slow link may cut the paste anywhere, also there.
constexpr int kPasteOpeningWaitMs = 1000;

long long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

}  // namespace

void TerminalKeys::TakeTypedAhead() {
  int pending = 0;
  if (ioctl(fd_, FIONREAD, &pending) == 0 && pending > 0) {
    cooked_left_ = static_cast<size_t>(pending);
  }
}

uint16_t TerminalKeys::Read() {
  for (;;) {
    ActOnResume();  // a stop and a continue end the wait with EINTR
    if (BreakHit()) return 0;
    if (keys_.empty() && at_end_ && decoder_.pending()) decoder_.Timeout(keys_);
    if (!keys_.empty()) {
      const uint16_t key = keys_.front();
      keys_.pop_front();
      return key;
    }
    if (at_end_) return kKeyEnter;
    Fill(-1);
  }
}

void TerminalKeys::Flush() {
  keys_.clear();
  // What the terminal has sent and the program not yet read is typed ahead
  // too.  It is decoded all the same, so that an awaited cursor-position
  // answer is taken and a paste still open is followed to its end.
  KeyWaits waits;
  waits.now_ms = NowMs;
  waits.wait = [this](int timeout_ms) {
    if (at_end_) return KeyWaits::Wait::kEnd;
    switch (WaitForInput(fd_, timeout_ms, false)) {
      case InputWait::kReady:
        return KeyWaits::Wait::kInput;
      case InputWait::kTimeout:
        return KeyWaits::Wait::kQuiet;
      case InputWait::kInterrupted:
        return KeyWaits::Wait::kInterrupted;
      case InputWait::kFailed:
        break;
    }
    return KeyWaits::Wait::kEnd;
  };
  waits.drop = [this] {
    const bool more = ReadSome();
    keys_.clear();
    return more;
  };
  waits.stop = BreakHit;
  DropUntilPause(waits);
  // A paste that is still open when the terminal pauses came with the keys
  // dropped: it is dropped too, whenever its end comes.
  if (decoder_.in_paste()) decoder_.DropPaste();
  keys_.clear();
}

bool TerminalKeys::QueryCursorPosition(int out_fd, int timeout_ms, int* col, int* row) {
  int answer_row, answer_col;
  decoder_.TakePositionAnswer(&answer_row, &answer_col);  // one left from an earlier query
  static constexpr std::string_view kQuery = "\x1b[6n";
  if (!WriteAll(out_fd, kQuery)) return false;
  decoder_.ExpectPositionAnswer();
  // The terminal answers in the order of the queries, so the answer to this
  // one is the last that is awaited, also after earlier queries timed out.
  if (!WaitForAnswers(timeout_ms)) return false;
  if (!decoder_.TakePositionAnswer(&answer_row, &answer_col)) return false;
  *col = answer_col - 1;
  *row = answer_row - 1;
  return true;
}

void TerminalKeys::DrainAnswers(int timeout_ms) {
  WaitForAnswers(timeout_ms, true);
  keys_.clear();  // the program is ending: nobody reads them
}

bool TerminalKeys::WaitForAnswers(int timeout_ms, bool paste_too) {
  const long long deadline = NowMs() + timeout_ms;
  while (decoder_.answers_awaited() > 0 || (paste_too && decoder_.in_paste())) {
    const long long left = deadline - NowMs();
    // An answer split in pieces is still taken whole within the wait: an
    // early end would make its rest ("1R") typed keys.
    if (left <= 0 || !Fill(static_cast<int>(left), true)) return false;
  }
  return true;
}

bool TerminalKeys::Fill(int timeout_ms, bool whole_sequences) {
  if (at_end_) return false;
  const bool sequence_open = decoder_.pending() && !whole_sequences;
  const int sequence_wait = decoder_.opening_paste() ? kPasteOpeningWaitMs : kSequenceWaitMs;
  int wait_ms = timeout_ms;
  if (sequence_open && (wait_ms < 0 || wait_ms > sequence_wait)) wait_ms = sequence_wait;
  switch (WaitForInput(fd_, wait_ms, timeout_ms < 0)) {
    case InputWait::kTimeout:
      // Only a full wait ends the sequence; a shorter one is the caller's limit.
      if (sequence_open && wait_ms == sequence_wait) decoder_.Timeout(keys_);
      return true;
    case InputWait::kInterrupted:
      return true;
    case InputWait::kFailed:
      at_end_ = true;
      return false;
    case InputWait::kReady:
      break;
  }
  return ReadSome();
}

bool TerminalKeys::ReadSome() {
  uint8_t chunk[kChunkBytes];
  const ssize_t got = read(fd_, chunk, sizeof chunk);
  if (got > 0) {
    Decode(chunk, static_cast<size_t>(got));
    return true;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  // The terminal has hung up (an end of file, or an error).
  at_end_ = true;
  return false;
}

void TerminalKeys::Decode(const uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length; i++) {
    uint8_t byte = bytes[i];
    if (cooked_left_ > 0) {
      cooked_left_--;
      if (byte == '\n') byte = '\r';
    }
    decoder_.Feed(byte, keys_);
  }
}

}  // namespace host
