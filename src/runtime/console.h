// The coloured text console on the cursor of page 0: output starts at that
// cursor and leaves it behind its last character; line input with editing
// keys; Ctrl-Break.
#ifndef LINDRA_RUNTIME_CONSOLE_H_
#define LINDRA_RUNTIME_CONSOLE_H_

#include <stdint.h>

#include "runtime/pstring.h"

// Attribute of everything the console writes: bits 0-3 foreground, 4-6
// background, 7 blink.
extern uint8_t TextAttr;

// Takes TextAttr from the cell under the cursor (blink cleared) and takes
// over Ctrl-Break.  The video mode is left alone.
void ConsoleInit();

// Foreground := c AND 0Fh, blink := (c > 15); the background stays.
void SetTextColor(uint8_t c);
// The whole screen blank in TextAttr, the cursor to its top-left corner.
void ClearScreen();
// Cursor to 1-based column x, row y; nothing happens when either is 0 or
// off the screen.
void MoveCursor(uint8_t x, uint8_t y);

// The bytes of a string up to its NUL.
void WriteText(const char* s);
// Any count in decimal, no blanks, exact however large.
void WriteCount(uint64_t n);
// CR LF.
void WriteNewLine();

// One line from the keyboard, without its end, echoed in TextAttr; at most
// kAnswerLength characters.  A key that the host refused (kKeyRefused) and
// a character key on a full line are refused here: the bell sounds and the
// keys that came with it are dropped.
void ReadLine(String& s);

#endif  // LINDRA_RUNTIME_CONSOLE_H_
