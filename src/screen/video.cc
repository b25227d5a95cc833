/*
 * Keeps the text buffer's segment and row width in two globals that PutCharAttr reads for each
 * store, so InitVideo must run first wherever the mode is monochrome or the width is not 80; the
 * cursor calls read neither.
 */
#include "screen/video.h"

#include "platform/pc.h"

uint16_t VideoSeg = 0xB800;
uint8_t ScreenCols = 80;

namespace {

constexpr uint8_t kMonochromeMode = 7;
constexpr uint8_t kMinColumns = 40;
constexpr uint8_t kCursorHidden = 0x20;  // bit 5 of the start scan line

void SetCursorHidden(bool hidden) {
  uint8_t start, end;
  VidGetCursorShape(&start, &end);
  // Touching bit 5 alone keeps the scan lines, so repeating a call changes nothing more: 0Bh
  // becomes 2Bh and goes back to 0Bh.
  start = static_cast<uint8_t>(hidden ? start | kCursorHidden : start & ~kCursorHidden);
  VidSetCursorShape(start, end);
}

}  // namespace

void InitVideo() {
  VideoSeg = VidMode() == kMonochromeMode ? 0xB000 : 0xB800;
  VidSelectPage(0);
  uint8_t cols = VidColumnsByte();
  ScreenCols = cols < kMinColumns ? kMinColumns : cols;
}

void SetCursorPos(uint8_t col, uint8_t row) { VidSetCursor(col, row); }

uint8_t CursorRow() {
  uint8_t col, row;
  VidGetCursor(&col, &row);
  return row;
}

void PutCharAttr(uint8_t ch, uint8_t col, uint8_t row, uint8_t attr) {
  uint16_t offset = static_cast<uint16_t>(static_cast<uint16_t>(row * ScreenCols) * 2 + col * 2);
  VidStoreCell(VideoSeg, offset, ch, attr);
}

void CursorOff() { SetCursorHidden(true); }

void CursorOn() { SetCursorHidden(false); }
