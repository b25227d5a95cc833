/*
 * Turns the console's key events into a queue of PC keys and hands them out one at a time. Read
 * serves the queue and, when it is empty, has Fill block until there is input or a break. Flush
 * takes events through the same ReadEvents but discards the keys. A failed wait or read in Fill
 * sets gone_ for good.
 */
#include "platform/windows/console_keyboard.h"

#include "platform/hosted/key_pause.h"
#include "platform/keys.h"
#include "platform/windows/break_handler.h"

namespace host {
namespace {

constexpr DWORD kRecordsPerRead = 32;
// A key held down comes as one event with a repeat count; more repeats than
// a line holds change nothing.
constexpr WORD kMaxRepeat = kAnswerLength + 2;

}  // namespace

bool ConsoleKeyboard::Read(uint16_t* key) {
  for (;;) {
    // Tested before the queue, so a break overtakes keys already queued; they stay there, and Read
    // keeps failing until the flag is cleared.
    if (BreakHit()) return false;
    if (!keys_.empty()) {
      *key = keys_.front();
      keys_.pop_front();
      return true;
    }
    if (gone_) {
      *key = kKeyEnter;
      return true;
    }
    // Success promises no key: the events may have given none, or the break event woke the wait,
    // so the loop tests everything again.
    if (!Fill()) gone_ = true;
  }
}

void ConsoleKeyboard::Flush() {
  keys_.clear();
  KeyWaits waits;
  waits.now_ms = [] { return static_cast<long long>(GetTickCount64()); };
  waits.wait = [this](int timeout_ms) {
    if (gone_) return KeyWaits::Wait::kEnd;
    HANDLE handles[2] = {in_, BreakEvent()};
    switch (WaitForMultipleObjects(2, handles, FALSE, static_cast<DWORD>(timeout_ms))) {
      case WAIT_OBJECT_0:
        return KeyWaits::Wait::kInput;
      case WAIT_OBJECT_0 + 1:
        return KeyWaits::Wait::kInterrupted;  // stop sees the flag
      case WAIT_TIMEOUT:
        return KeyWaits::Wait::kQuiet;
      default:
        return KeyWaits::Wait::kEnd;
    }
  };
  // The dropped events still pass through decoder_, as those for Read do.
  waits.drop = [this] {
    const bool more = ReadEvents();
    keys_.clear();
    return more;
  };
  waits.stop = BreakHit;
  DropUntilPause(waits);
}

bool ConsoleKeyboard::Fill() {
  // With both signalled the lower index is reported, so input is read first; Read still tests the
  // flag before it returns a key.
  HANDLE waits[2] = {in_, BreakEvent()};
  const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  if (woke == WAIT_OBJECT_0 + 1) return true;  // Read sees the flag
  if (woke != WAIT_OBJECT_0) return false;
  return ReadEvents();
}

bool ConsoleKeyboard::ReadEvents() {
  INPUT_RECORD records[kRecordsPerRead];
  DWORD count = 0;
  // This call blocks when no event is there, so Fill waits for in_ first. Events beyond
  // kRecordsPerRead stay in the console for the next call.
  if (!ReadConsoleInputW(in_, records, kRecordsPerRead, &count)) return false;
  for (DWORD i = 0; i < count; i++) {
    if (records[i].EventType != KEY_EVENT) continue;  // mouse, focus, size
    const KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
    const ConsoleKeyEvent event = {k.bKeyDown != FALSE, k.wVirtualKeyCode, k.wVirtualScanCode,
                                   static_cast<char16_t>(k.uChar.UnicodeChar)};
    uint16_t pc_key;
    const KeyEventDecoder::Result result = decoder_.Decode(event, &pc_key);
    if (result == KeyEventDecoder::Result::kNone) continue;
    if (result == KeyEventDecoder::Result::kRefused) pc_key = kKeyRefused;
    // A count of 0 still queues the key once.
    const WORD repeat = k.wRepeatCount == 0           ? 1
                        : k.wRepeatCount < kMaxRepeat ? k.wRepeatCount
                                                      : kMaxRepeat;
    for (WORD n = 0; n < repeat; n++) keys_.push_back(pc_key);
  }
  return true;
}

}  // namespace host
