/*
 * Keeps the screen as one buffer of two-byte cells, character then attribute, row after row.
 * Stores and loads address it by byte offset, while scrolling and clearing work on the visible
 * rows at its start. The cursor's place and shape are only remembered, without a range check.
 */
#include "platform/hosted/text_screen.h"

#include <string.h>

#include <algorithm>

#include "platform/pc.h"

namespace host {
namespace {

constexpr int kMinMemory = 25 * 160;  // an 80x25 image always fits
constexpr uint8_t kHiddenBit = 0x20;  // bit 5 of the start scan line

void FillBlanks(uint8_t* cells, int count, uint8_t attr) {
  for (int i = 0; i < count; i++) {
    cells[i * 2] = kBlankChar;
    cells[i * 2 + 1] = attr;
  }
}

}  // namespace

TextScreen::TextScreen(int cols, int rows)
    : cols_(cols), rows_(rows), memory_(std::max(cols * rows * 2, kMinMemory)) {
  FillBlanks(memory_.data(), memory_size() / 2, kBlankAttr);
}

void TextScreen::StoreCell(uint16_t offset, uint8_t ch, uint8_t attr) {
  // The attribute byte must fit too: in 4000 bytes, offset 3998 is the last accepted.
  if (offset + 1 >= memory_size()) return;
  memory_[offset] = ch;
  memory_[offset + 1] = attr;
}

uint16_t TextScreen::LoadCell(uint16_t offset) const {
  if (offset + 1 >= memory_size()) return kBlankCell;
  return static_cast<uint16_t>(memory_[offset] | memory_[offset + 1] << 8);
}

void TextScreen::SetCursor(int col, int row) {
  cursor_col_ = col;
  cursor_row_ = row;
}

void TextScreen::GetCursorShape(uint8_t* start, uint8_t* end) const {
  *start = cursor_visible_ ? shape_start_ : static_cast<uint8_t>(shape_start_ | kHiddenBit);
  *end = shape_end_;
}

void TextScreen::SetCursorShape(uint8_t start, uint8_t end) {
  // A start of 0x26 hides the cursor and keeps 6; GetCursorShape gives 0x26 back.
  cursor_visible_ = (start & kHiddenBit) == 0;
  shape_start_ = start & ~kHiddenBit;
  shape_end_ = end;
}

void TextScreen::ScrollUp(uint8_t attr) {
  const int row_bytes = cols_ * 2;
  // The top row is saved before the move overwrites it.
  if (keep_history_) history_.emplace_back(memory_.begin(), memory_.begin() + row_bytes);
  memmove(memory_.data(), memory_.data() + row_bytes, (rows_ - 1) * row_bytes);
  FillBlanks(memory_.data() + (rows_ - 1) * row_bytes, cols_, attr);
}

void TextScreen::Clear(uint8_t attr) { FillBlanks(memory_.data(), cols_ * rows_, attr); }

}  // namespace host
