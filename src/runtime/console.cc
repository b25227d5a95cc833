#include "runtime/console.h"

#include "platform/keys.h"
#include "platform/pc.h"
#include "runtime/decimal.h"
#include "runtime/system.h"

uint8_t TextAttr = 0x07;

namespace {

constexpr uint8_t kBell = 0x07;
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kLineFeed = 0x0A;
constexpr uint8_t kReturn = 0x0D;
constexpr uint16_t kSourceUnit = 4;

// Where the console writes: the cursor of page 0, read at the start of each
// operation and put back at its end, so that the screen services and the
// console always agree on it.
struct Cursor {
  uint8_t col, row;
};

uint16_t CellSegment() { return VidMode() == 7 ? 0xB000 : 0xB800; }

uint16_t CellOffset(const Cursor& c) {
  return static_cast<uint16_t>((c.row * VidColumnsByte() + c.col) * 2);
}

Cursor Begin() {
  Cursor c;
  VidGetCursor(&c.col, &c.row);
  return c;
}

void LineDown(Cursor& c) {
  if (c.row + 1 >= VidRows()) {
    VidScrollUp(TextAttr);
  } else {
    c.row++;
  }
}

void PutByte(Cursor& c, uint8_t b) {
  switch (b) {
    case kBell:
      VidBeep();
      return;
    case kBackspace:
      if (c.col > 0) c.col--;
      return;
    case kReturn:
      c.col = 0;
      return;
    case kLineFeed:
      LineDown(c);
      return;
  }
  VidStoreCell(CellSegment(), CellOffset(c), b, TextAttr);
  // Writing the last column moves on to the next row at once.
  if (++c.col >= VidColumnsByte()) {
    c.col = 0;
    LineDown(c);
  }
}

void PutBytes(Cursor& c, const uint8_t* bytes, uint16_t count) {
  for (uint16_t i = 0; i < count; i++) PutByte(c, bytes[i]);
}

// Ctrl-Break, acted on at the console's next read or write: ^C and a line
// end, then the program ends.
void CheckBreak() {
  if (!KbdBreakHit()) return;
  KbdClearBreak();
  KbdFlush();
  Cursor c = Begin();
  const uint8_t text[] = {'^', 'C', kReturn, kLineFeed};
  PutBytes(c, text, sizeof text);
  VidSetCursor(c.col, c.row);
  HaltProgram(255);
}

// Shows what the console wrote; a display that cannot be written ends the
// program at the I/O check, as a file would.
void Show() {
  SetIOResult(VidShow());
  IO_CHECK();
}

// Ends an output operation: the cursor put back, everything shown, then a
// pending Ctrl-Break acted on.
void End(const Cursor& c) {
  VidSetCursor(c.col, c.row);
  Show();
  CheckBreak();
}

void Write(const uint8_t* bytes, uint16_t count) {
  Cursor c = Begin();
  PutBytes(c, bytes, count);
  End(c);
}

// The line buffer of ReadLine outlives each call: what it still holds is the
// kept text that Ctrl-D and Ctrl-F bring back.
uint8_t line_buffer[kAnswerLength];
uint8_t last_line_end = 0;

// A key that cannot be taken (one the host refused, one past a full
// answer): the bell, and the keys that came with it dropped, those typed
// ahead and what keeps arriving up to the keyboard's next pause.  So a paste
// or keys typed ahead with a refused key never end a name, while a key typed
// on its own after the bell is taken.
void Refuse() {
  VidBeep();
  KbdFlush();
}

// The next key's character; has_char is false for a key without one and
// for a refused key, which has been dealt with.
uint8_t ReadKeyChar(bool* has_char) {
  CheckBreak();
  Show();  // the cursor where the key will be echoed
  uint16_t key = KbdRead();
  CheckBreak();
  if (key == kKeyRefused) {
    Refuse();
    *has_char = false;
    return 0;
  }
  *has_char = (key & 0xFF) != 0;
  return static_cast<uint8_t>(key & 0xFF);
}

void EchoErase(Cursor& c) {
  const uint8_t erase[] = {kBackspace, ' ', kBackspace};
  PutBytes(c, erase, sizeof erase);
}

}  // namespace

void ConsoleInit() {
  uint16_t cell = VidLoadCell(CellSegment(), CellOffset(Begin()));
  TextAttr = static_cast<uint8_t>((cell >> 8) & 0x7F);
  last_line_end = 0;  // nothing is kept before the first line
  KbdTakeOverBreak();
}

void SetTextColor(uint8_t c) {
  TextAttr = static_cast<uint8_t>((TextAttr & 0x70) | (c & 0x0F) | (c > 15 ? 0x80 : 0));
}

void ClearScreen() {
  VidClear(TextAttr);
  VidSetCursor(0, 0);
  Show();
}

void MoveCursor(uint8_t x, uint8_t y) {
  if (x == 0 || y == 0 || x > VidColumnsByte() || y > VidRows()) return;
  VidSetCursor(static_cast<uint8_t>(x - 1), static_cast<uint8_t>(y - 1));
}

void WriteText(const char* s) {
  uint16_t n = 0;
  while (s[n] != '\0') n++;
  Write(reinterpret_cast<const uint8_t*>(s), n);
}

void WriteCount(uint64_t n) {
  uint8_t digits[kMostDecimalDigits];
  Write(digits, DecimalDigits(n, digits));
}

void WriteNewLine() {
  const uint8_t end[] = {kReturn, kLineFeed};
  Write(end, sizeof end);
}

void ReadLine(String& s) {
  uint8_t pos = 0;
  uint8_t kept = last_line_end;  // the kept text ends here
  for (;;) {
    bool has_char;
    uint8_t ch = ReadKeyChar(&has_char);
    if (!has_char) continue;  // cursor and function keys
    Cursor c = Begin();
    if (ch == kCharEnter) {
      const uint8_t end[] = {kReturn, kLineFeed};
      PutBytes(c, end, sizeof end);
      End(c);
      break;
    }
    switch (ch) {
      case kCharBackspace:
      case kCharCtrlS:
        if (pos > 0) {
          pos--;
          EchoErase(c);
        }
        break;
      case kCharEsc:
      case kCharCtrlA:
        while (pos > 0) {
          pos--;
          EchoErase(c);
        }
        break;
      case kCharCtrlD:
      case kCharCtrlF:
        do {
          if (pos >= kept) break;
          PutByte(c, line_buffer[pos++]);
        } while (ch == kCharCtrlF);
        break;
      default:
        if (ch < kFirstPrintable) break;
        if (pos < kAnswerLength) {
          line_buffer[pos++] = ch;
          PutByte(c, ch);
          if (pos > kept) kept = pos;
        } else {
          Refuse();  // a longer paste never ends a name cut short
        }
        break;
    }
    End(c);
  }
  last_line_end = pos;
  for (uint8_t i = 0; i < pos; i++) s.text[i] = line_buffer[i];
  s.length = pos;
}
