// Video and cursor services beside the console: the cursor of page 0, its
// visibility, and single cells stored straight into the text screen buffer.
#ifndef LINDRA_SCREEN_VIDEO_H_
#define LINDRA_SCREEN_VIDEO_H_

#include <stdint.h>

// Segment of the text screen buffer: B000h in monochrome mode 7, else B800h.
extern uint16_t VideoSeg;
// Cells per row: the BIOS screen width, at least 40.
extern uint8_t ScreenCols;

// Fixes VideoSeg and ScreenCols and makes page 0 the visible page.  Sets no
// mode, moves no cursor, writes no cell.
void InitVideo();

void SetCursorPos(uint8_t col, uint8_t row);
uint8_t CursorRow();

// One cell, character and attribute, at (row * ScreenCols + col) * 2; the
// cursor and the console's colour are left alone.
void PutCharAttr(uint8_t ch, uint8_t col, uint8_t row, uint8_t attr);

// Hide and show the cursor; its position and shape stay.
void CursorOff();
void CursorOn();

#endif  // LINDRA_SCREEN_VIDEO_H_
