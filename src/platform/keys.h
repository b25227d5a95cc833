// The keys of the PC keyboard, as every host hands them to the program and
// the line editor takes them: the character code in the low byte, the BIOS
// scan code in the high byte (keys without a character have a low byte of
// 0).  Every host and the core name a key only through this file.
// Freestanding, so that every host compiles it.
#ifndef LINDRA_PLATFORM_KEYS_H_
#define LINDRA_PLATFORM_KEYS_H_

#include <stdint.h>

// ---- Scan codes -----------------------------------------------------------

inline constexpr uint8_t kScanEsc = 0x01;
inline constexpr uint8_t kScanBackspace = 0x0E;
inline constexpr uint8_t kScanTab = 0x0F;
inline constexpr uint8_t kScanEnter = 0x1C;
inline constexpr uint8_t kScanF1 = 0x3B;  // F1 to F10: 3Bh to 44h
inline constexpr uint8_t kScanF6 = 0x40;
inline constexpr uint8_t kScanHome = 0x47;
inline constexpr uint8_t kScanUp = 0x48;
inline constexpr uint8_t kScanPgUp = 0x49;
inline constexpr uint8_t kScanLeft = 0x4B;
inline constexpr uint8_t kScanRight = 0x4D;
inline constexpr uint8_t kScanEnd = 0x4F;
inline constexpr uint8_t kScanDown = 0x50;
inline constexpr uint8_t kScanPgDn = 0x51;
inline constexpr uint8_t kScanIns = 0x52;
inline constexpr uint8_t kScanDel = 0x53;
inline constexpr uint8_t kScanF11 = 0x85;
inline constexpr uint8_t kScanF12 = 0x86;
// Alt with a letter: the scan code of the letter's key, from Q (10h) along
// the three rows of letters.
inline constexpr uint8_t kScanAltQ = 0x10;
inline constexpr char kLetterRows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
// Alt with the top row: 1 to 9 from 78h, then 0, minus and equals.
inline constexpr uint8_t kScanAlt1 = 0x78;
inline constexpr uint8_t kScanAlt0 = 0x81;
inline constexpr uint8_t kScanAltMinus = 0x82;
inline constexpr uint8_t kScanAltEquals = 0x83;

// A key without a character: its scan code alone.
constexpr uint16_t ScanKey(uint8_t scan) { return static_cast<uint16_t>(scan << 8); }

// ---- The line editor's keys -----------------------------------------------

// Character codes.
inline constexpr uint8_t kCharCtrlA = 0x01;  // erase the whole answer, as Esc
inline constexpr uint8_t kCharCtrlD = 0x04;  // bring back one character of the kept text
inline constexpr uint8_t kCharCtrlF = 0x06;  // bring back all of it
inline constexpr uint8_t kCharBackspace = 0x08;
inline constexpr uint8_t kCharTab = 0x09;
inline constexpr uint8_t kCharEnter = 0x0D;
inline constexpr uint8_t kCharCtrlS = 0x13;  // erase one character, as Backspace
inline constexpr uint8_t kCharCtrlZ = 0x1A;
inline constexpr uint8_t kCharEsc = 0x1B;
// Codes below this are control codes: never stored in an answer.
inline constexpr uint8_t kFirstPrintable = 0x20;

// The keys whose character and scan code the PC keyboard gives together.
inline constexpr uint16_t kKeyEnter = kScanEnter << 8 | kCharEnter;
inline constexpr uint16_t kKeyBackspace = kScanBackspace << 8 | kCharBackspace;
inline constexpr uint16_t kKeyTab = kScanTab << 8 | kCharTab;
inline constexpr uint16_t kKeyEsc = kScanEsc << 8 | kCharEsc;

// The control codes that the line editor acts on besides Enter: it drops
// every other one, so that an answer never holds one.
constexpr bool IsEditingControl(uint8_t ch) {
  return ch == kCharCtrlA || ch == kCharCtrlD || ch == kCharCtrlF || ch == kCharBackspace ||
         ch == kCharCtrlS || ch == kCharEsc;
}

// A key that the host cannot give as it was typed: a character with no code
// page 437 form, the glyph of a control code, bytes that are no UTF-8, or a
// paste that holds one of them.  No PC key has this code.  The line editor
// refuses it as it refuses a key past a full answer: the bell, and the keys
// that came with it dropped (KbdFlush).
inline constexpr uint16_t kKeyRefused = 0xFFFF;

// The characters that one answer holds.
inline constexpr uint8_t kAnswerLength = 126;

#endif  // LINDRA_PLATFORM_KEYS_H_
