#include "platform/windows/console_keyboard.h"

#include "platform/windows/break_handler.h"

namespace host {
namespace {

constexpr uint16_t kEnterKey = 0x1C0D;
constexpr DWORD kRecordsPerRead = 32;
// A key held down comes as one event with a repeat count; more repeats than
// a line holds change nothing.
constexpr WORD kMaxRepeat = 128;

}  // namespace

ConsoleKeyboard::Got ConsoleKeyboard::Read(uint16_t* key) {
  for (;;) {
    if (BreakHit()) return Got::kBreak;
    if (!entries_.empty()) {
      const Entry entry = entries_.front();
      entries_.pop_front();
      *key = entry.key;
      return entry.got;
    }
    if (gone_) {
      *key = kEnterKey;
      return Got::kKey;
    }
    if (!Fill()) gone_ = true;
  }
}

void ConsoleKeyboard::Flush() {
  entries_.clear();
  FlushConsoleInputBuffer(in_);
}

bool ConsoleKeyboard::Fill() {
  HANDLE waits[2] = {in_, BreakEvent()};
  const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
  if (woke == WAIT_OBJECT_0 + 1) return true;  // Read sees the flag
  if (woke != WAIT_OBJECT_0) return false;
  INPUT_RECORD records[kRecordsPerRead];
  DWORD count = 0;
  if (!ReadConsoleInputW(in_, records, kRecordsPerRead, &count)) return false;
  for (DWORD i = 0; i < count; i++) {
    if (records[i].EventType != KEY_EVENT) continue;  // mouse, focus, size
    const KEY_EVENT_RECORD& k = records[i].Event.KeyEvent;
    const ConsoleKeyEvent event = {k.bKeyDown != FALSE, k.wVirtualKeyCode, k.wVirtualScanCode,
                                   static_cast<char16_t>(k.uChar.UnicodeChar)};
    uint16_t pc_key;
    const KeyEventDecoder::Result result = decoder_.Decode(event, &pc_key);
    if (result == KeyEventDecoder::Result::kNone) continue;
    const Got got = result == KeyEventDecoder::Result::kKey ? Got::kKey : Got::kRefused;
    const WORD repeat = k.wRepeatCount == 0           ? 1
                        : k.wRepeatCount < kMaxRepeat ? k.wRepeatCount
                                                      : kMaxRepeat;
    for (WORD n = 0; n < repeat; n++) entries_.push_back({got, pc_key});
  }
  return true;
}

}  // namespace host
