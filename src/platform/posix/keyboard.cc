#include "platform/posix/keyboard.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/signals.h"
#include "platform/posix/write_all.h"

namespace host {
namespace {

constexpr int kChunkBytes = 4096;
// How long the rest of an escape sequence may take to arrive; after that a
// lone Esc is the Esc key.
constexpr int kSequenceWaitMs = 50;
constexpr uint16_t kEnterKey = 0x000D;
// Where a key was refused, among the keys: no PC key has this code.
constexpr uint16_t kRefusedMark = 0xFFFF;
// Keys dropped after a refused one: those that keep arriving with less than
// this between them belong to the same burst (a paste, keys typed ahead).
constexpr int kBurstGapMs = 50;
// A stream that never pauses is dropped for no longer than this.
constexpr int kMaxDropMs = 2000;

long long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Waits until fd can be read, at most timeout_ms (-1: no limit).  With
// wake_on_break the break flag is tested while SIGINT is blocked, and the
// wait unblocks it, so a Ctrl-C that comes just before the wait still ends it
// at once.  Returns as poll does; an interruption is -1 with errno EINTR.
int WaitReadable(int fd, int timeout_ms, bool wake_on_break) {
  pollfd watched = {fd, POLLIN, 0};
  if (!wake_on_break) return poll(&watched, 1, timeout_ms);
  sigset_t interrupt, old_mask;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  pthread_sigmask(SIG_BLOCK, &interrupt, &old_mask);
  int result = -1;
  if (BreakHit()) {
    errno = EINTR;
  } else {
    timespec limit = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    result = ppoll(&watched, 1, timeout_ms < 0 ? nullptr : &limit, &old_mask);
  }
  const int wait_errno = errno;
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  errno = wait_errno;
  return result;
}

}  // namespace

Keyboard::Keyboard(int fd, bool terminal) : fd_(fd), terminal_(terminal), at_end_(fd < 0) {}

Keyboard Keyboard::TypedForTest() {
  Keyboard keyboard(-1, true);
  keyboard.typed_ = true;
  return keyboard;
}

uint16_t Keyboard::Read() {
  for (;;) {
    ActOnResume();  // a stop and a continue end the wait with EINTR
    if (BreakHit() || refused_ || read_error_ != 0) return 0;
    if (!terminal_) {
      uint16_t key;
      if (TakeRedirected(&key)) return key;
      if (refused_) return 0;
      Fill(-1);
      continue;
    }
    if (keys_.empty() && at_end_) FinishInput();
    if (!keys_.empty()) {
      const uint16_t key = keys_.front();
      keys_.pop_front();
      if (key != kRefusedMark) return key;
      Refuse();
      continue;
    }
    if (at_end_) return kEnterKey;
    Fill(-1);
  }
}

void Keyboard::TakeTypedAhead() {
  int pending = 0;
  if (terminal_ && !typed_ && ioctl(fd_, FIONREAD, &pending) == 0 && pending > 0) {
    cooked_left_ = static_cast<size_t>(pending);
  }
}

// A redirected input holds no keys typed ahead of time.
void Keyboard::Flush() {
  keys_.clear();
  if (!terminal_ || typed_) return;
  // What the terminal has sent and the program not yet read is typed ahead
  // too: it is read and dropped until the terminal pauses.  It is decoded
  // all the same, so that an awaited cursor-position answer is taken.
  const long long limit = NowMs() + kMaxDropMs;
  while (!at_end_ && !BreakHit() && NowMs() < limit) {
    if (WaitReadable(fd_, kBurstGapMs, false) <= 0) break;  // a pause, or a signal
    uint8_t chunk[kChunkBytes];
    const ssize_t got = read(fd_, chunk, sizeof chunk);
    if (got <= 0) break;  // the next read tells the end or the error
    Decode(chunk, static_cast<int>(got));
    keys_.clear();
  }
}

void Keyboard::Refuse() {
  if (bell_ != nullptr) bell_();
  Flush();
}

std::string Keyboard::RefusalMessage() const {
  char text[300];
  stream_.Describe(text, sizeof text);
  return text;
}

bool Keyboard::TakeRedirected(uint16_t* key) {
  for (;;) {
    if (stream_.Take(key)) return true;
    bool sound;
    if (next_byte_ < bytes_.size()) {
      sound = stream_.Feed(bytes_[next_byte_++]);
    } else if (at_end_) {
      sound = stream_.End();
    } else {
      bytes_.clear();
      next_byte_ = 0;
      return false;
    }
    if (!sound) {
      refused_ = true;
      return false;
    }
  }
}

bool Keyboard::QueryCursorPosition(int out_fd, int timeout_ms, int* col, int* row) {
  if (!terminal_) return false;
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

void Keyboard::DrainAnswers(int timeout_ms) {
  if (!terminal_) return;
  WaitForAnswers(timeout_ms);
  keys_.clear();  // the program is ending: nobody reads them
}

void Keyboard::FeedForTest(const uint8_t* bytes, int length) { Decode(bytes, length); }

bool Keyboard::WaitForAnswers(int timeout_ms) {
  const long long deadline = NowMs() + timeout_ms;
  while (decoder_.answers_awaited() > 0) {
    const long long left = deadline - NowMs();
    // An answer split in pieces is still taken whole within the wait: an
    // early end would make its rest ("1R") typed keys.
    if (left <= 0 || !Fill(static_cast<int>(left), true)) return false;
  }
  return true;
}

bool Keyboard::Fill(int timeout_ms, bool whole_sequences) {
  if (at_end_) return false;
  const bool sequence_open = terminal_ && decoder_.pending() && !whole_sequences;
  int wait_ms = timeout_ms;
  if (sequence_open && (wait_ms < 0 || wait_ms > kSequenceWaitMs)) wait_ms = kSequenceWaitMs;
  const int ready = WaitReadable(fd_, wait_ms, timeout_ms < 0);
  if (ready == 0) {
    // Only a full wait ends the sequence; a shorter one is the caller's limit.
    if (sequence_open && wait_ms == kSequenceWaitMs) {
      const size_t before = keys_.size();
      decoder_.Timeout(keys_);
      MarkRefusal(before);
    }
    return true;
  }
  if (ready < 0) {
    if (errno == EINTR) return true;
    if (!terminal_) read_error_ = errno;
    at_end_ = true;
    return false;
  }
  uint8_t chunk[kChunkBytes];
  const ssize_t got = read(fd_, chunk, sizeof chunk);
  if (got > 0) {
    Decode(chunk, static_cast<int>(got));
    return true;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  // End of the input, or an error.  A redirected input that cannot be read
  // (a directory) is no end of the keys: the program must say so.  At a
  // terminal an error is one that hung up, the end of the keys.
  if (got < 0 && !terminal_) read_error_ = errno;
  at_end_ = true;
  return false;
}

void Keyboard::Decode(const uint8_t* bytes, int length) {
  if (!terminal_) {
    bytes_.insert(bytes_.end(), bytes, bytes + length);
    return;
  }
  for (int i = 0; i < length; i++) {
    if (typed_) {
      keys_.push_back(bytes[i] == '\n' ? kEnterKey : bytes[i]);
    } else {
      uint8_t byte = bytes[i];
      if (cooked_left_ > 0) {
        cooked_left_--;
        if (byte == '\n') byte = '\r';
      }
      const size_t before = keys_.size();
      decoder_.Feed(byte, keys_);
      MarkRefusal(before);
    }
  }
}

void Keyboard::MarkRefusal(size_t at) {
  // A byte that cuts a character short is refused before its own key.
  if (decoder_.TakeRefusals() > 0)
    keys_.insert(keys_.begin() + static_cast<long>(at), kRefusedMark);
}

void Keyboard::FinishInput() {
  if (decoder_.pending()) {
    const size_t before = keys_.size();
    decoder_.Timeout(keys_);
    MarkRefusal(before);
  }
}

}  // namespace host
