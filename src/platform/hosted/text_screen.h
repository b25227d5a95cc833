// The text screen of page 0: a cell buffer, the cursor and the video mode.
// It only holds state; the host's display shows it (on a terminal, or in
// the Windows console).
#ifndef LINDRA_PLATFORM_HOSTED_TEXT_SCREEN_H_
#define LINDRA_PLATFORM_HOSTED_TEXT_SCREEN_H_

#include <stdint.h>

#include <vector>

namespace host {

class TextScreen {
 public:
  // cols 1..80 and rows 1..255.  The cell memory holds at least 25 rows of
  // 160 bytes, so that an image laid out 80 cells to a row always fits,
  // whatever the screen's own width; every cell starts as a blank in 07h.
  TextScreen(int cols, int rows);

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  uint8_t mode() const { return 3; }

  uint8_t* memory() { return memory_.data(); }
  const uint8_t* memory() const { return memory_.data(); }
  int memory_size() const { return static_cast<int>(memory_.size()); }
  // A cell by its offset in the text segment, as the program addresses it:
  // a store past the cell memory is dropped, a load there gives a blank.
  void StoreCell(uint16_t offset, uint8_t ch, uint8_t attr);
  uint16_t LoadCell(uint16_t offset) const;
  uint8_t ch(int col, int row) const { return memory_[(row * cols_ + col) * 2]; }
  uint8_t attr(int col, int row) const { return memory_[(row * cols_ + col) * 2 + 1]; }

  int cursor_col() const { return cursor_col_; }
  int cursor_row() const { return cursor_row_; }
  void SetCursor(int col, int row);
  // The BIOS shape bytes; bit 5 of start reports the visibility flag, which
  // is kept apart from the shape itself.
  void GetCursorShape(uint8_t* start, uint8_t* end) const;
  void SetCursorShape(uint8_t start, uint8_t end);
  bool cursor_visible() const { return cursor_visible_; }

  // Moves every row up one; the bottom row becomes blanks in attr.  With
  // history kept, the row that leaves the top is appended to it.
  void ScrollUp(uint8_t attr);
  // Every cell of the screen becomes a blank in attr.
  void Clear(uint8_t attr);

  // Rows that scrolled off the top, oldest first, each cols*2 bytes.
  void KeepHistory() { keep_history_ = true; }
  const std::vector<std::vector<uint8_t>>& history() const { return history_; }

 private:
  int cols_;
  int rows_;
  std::vector<uint8_t> memory_;
  int cursor_col_ = 0;
  int cursor_row_ = 0;
  uint8_t shape_start_ = 6;
  uint8_t shape_end_ = 7;
  bool cursor_visible_ = true;
  bool keep_history_ = false;
  std::vector<std::vector<uint8_t>> history_;
};

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_TEXT_SCREEN_H_
