#include "platform/windows/console_screen.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/pc.h"

namespace host {
namespace {

constexpr int kMaxColumns = 80;
constexpr int kMaxRows = 255;
constexpr ULONGLONG kRefreshIntervalMs = 33;  // about 30 frames a second
// A glyph that no cell holds: the cell's contents are not known.
constexpr char16_t kUnknown = 0xFFFF;

char16_t Glyph(uint8_t ch) { return static_cast<char16_t>(platform::Cp437Glyph(ch)); }

}  // namespace

bool ConsoleScreen::Measure(HANDLE out, Geometry* g) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(out, &info)) return false;
  const SMALL_RECT& w = info.srWindow;
  g->window_cols = std::max(1, w.Right - w.Left + 1);
  g->cols = std::min(g->window_cols, kMaxColumns);
  g->rows = std::clamp(w.Bottom - w.Top + 1, 1, kMaxRows);
  g->left = w.Left;
  g->top = w.Top;
  g->cursor_col = std::clamp(info.dwCursorPosition.X - w.Left, 0, g->cols - 1);
  g->cursor_row = std::clamp(info.dwCursorPosition.Y - w.Top, 0, g->rows - 1);
  return true;
}

ConsoleScreen::ConsoleScreen(TextScreen& screen, HANDLE out, const Geometry& geometry, bool colour,
                             WORD plain_attr, DWORD cursor_size)
    : screen_(screen),
      out_(out),
      geometry_(geometry),
      colour_(colour),
      plain_attr_(plain_attr),
      cursor_size_(cursor_size),
      shown_(geometry.cols * geometry.rows, Shown{kUnknown, 0}) {}

void ConsoleScreen::LoadCells() {
  const int cols = geometry_.cols, rows = geometry_.rows;
  std::vector<CHAR_INFO> cells(cols * rows);
  SMALL_RECT area = {static_cast<SHORT>(geometry_.left), static_cast<SHORT>(geometry_.top),
                     static_cast<SHORT>(geometry_.left + cols - 1),
                     static_cast<SHORT>(geometry_.top + rows - 1)};
  if (!ReadConsoleOutputW(out_, cells.data(), {static_cast<SHORT>(cols), static_cast<SHORT>(rows)},
                          {0, 0}, &area)) {
    return;  // then every cell is drawn once
  }
  uint8_t* memory = screen_.memory();
  for (int i = 0; i < cols * rows; i++) {
    const char16_t glyph = cells[i].Char.UnicodeChar;
    const int byte = platform::Cp437FromUnicode(glyph);
    // A character that code page 437 lacks stays on the console as it is
    // until the program writes over it.
    memory[i * 2] = byte < 0 ? '?' : static_cast<uint8_t>(byte);
    memory[i * 2 + 1] = static_cast<uint8_t>(cells[i].Attributes);
    shown_[i] = Shown{glyph, static_cast<WORD>(cells[i].Attributes & 0xFF)};
  }
  for (int i = 0; i < cols * rows; i++) {
    // Blanks and nulls both show as a blank.
    if (shown_[i].glyph == 0) shown_[i].glyph = u' ';
  }
}

void ConsoleScreen::TakeAsBlank() {
  std::fill(shown_.begin(), shown_.end(), Shown{u' ', ConsoleAttr(kBlankAttr)});
}

void ConsoleScreen::Refresh() {
  DrawChangedCells();
  PlaceCursor();
  last_refresh_ms_ = GetTickCount64();
}

void ConsoleScreen::LeaveCursorBelow() {
  const int cols = geometry_.cols, rows = geometry_.rows;
  const uint8_t* memory = screen_.memory();
  int lowest = -1;
  for (int r = rows - 1; r >= 0 && lowest < 0; r--) {
    for (int c = 0; c < cols; c++) {
      const uint8_t ch = memory[(r * cols + c) * 2], attr = memory[(r * cols + c) * 2 + 1];
      const bool blank = (ch == ' ' || ch == 0x00 || ch == 0xFF) && (attr & 0x70) == 0;
      if (!blank) {
        lowest = r;
        break;
      }
    }
  }
  const int row = std::clamp(screen_.cursor_row(), 0, rows - 1);
  if (lowest < 0) return;
  if (row > lowest) {
    // Below it already, but perhaps not at the start of its row (the usage
    // screen leaves its cursor at column 1): the prompt starts the row.
    SetConsoleCursorPosition(
        out_, {static_cast<SHORT>(geometry_.left), static_cast<SHORT>(geometry_.top + row)});
    cursor_col_ = cursor_row_ = -1;
    return;
  }
  if (lowest + 1 < rows) {
    SetConsoleCursorPosition(
        out_, {static_cast<SHORT>(geometry_.left), static_cast<SHORT>(geometry_.top + lowest + 1)});
  } else {
    // Below the bottom row: a line end there scrolls the console.
    SetConsoleCursorPosition(
        out_, {static_cast<SHORT>(geometry_.left), static_cast<SHORT>(geometry_.top + rows - 1)});
    DWORD written;
    Check(WriteConsoleW(out_, L"\n", 1, &written, nullptr));
  }
  cursor_col_ = cursor_row_ = -1;
}

void ConsoleScreen::RefreshIfDue() {
  if (GetTickCount64() - last_refresh_ms_ >= kRefreshIntervalMs) Refresh();
}

void ConsoleScreen::ScrollUp(uint8_t attr) {
  // The top row must be on the console before it leaves the screen.
  DrawChangedCells();
  screen_.ScrollUp(attr);
  const int rows = geometry_.rows, cols = geometry_.cols;
  // A line end on the bottom row: the console moves its window down when its
  // buffer has rows below, or scrolls the buffer up when it has none; either
  // way what was above stays in view of the user's scrolling.  Writing the
  // line end is also what a console drawn on a terminal (Wine's) passes on.
  SetConsoleTextAttribute(out_, ConsoleAttr(attr));
  SetConsoleCursorPosition(
      out_, {static_cast<SHORT>(geometry_.left), static_cast<SHORT>(geometry_.top + rows - 1)});
  DWORD written;
  Check(WriteConsoleW(out_, L"\n", 1, &written, nullptr));
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(out_, &info)) {
    // The cursor stands on the new bottom row.
    geometry_.top = std::max(0, info.dwCursorPosition.Y - (rows - 1));
  }
  std::move(shown_.begin() + cols, shown_.end(), shown_.begin());
  std::fill(shown_.end() - cols, shown_.end(), Shown{kUnknown, 0});
  cursor_col_ = cursor_row_ = -1;
}

void ConsoleScreen::Clear(uint8_t attr) {
  screen_.Clear(attr);
  const int width = geometry_.window_cols, rows = geometry_.rows;
  CHAR_INFO blank;
  blank.Char.UnicodeChar = L' ';
  blank.Attributes = ConsoleAttr(attr);
  std::vector<CHAR_INFO> cells(width * rows, blank);
  SMALL_RECT area = {static_cast<SHORT>(geometry_.left), static_cast<SHORT>(geometry_.top),
                     static_cast<SHORT>(geometry_.left + width - 1),
                     static_cast<SHORT>(geometry_.top + rows - 1)};
  Check(WriteConsoleOutputW(out_, cells.data(),
                            {static_cast<SHORT>(width), static_cast<SHORT>(rows)}, {0, 0}, &area));
  std::fill(shown_.begin(), shown_.end(), Shown{u' ', ConsoleAttr(attr)});
}

void ConsoleScreen::Beep() {
  DWORD written;
  Check(WriteConsoleW(out_, L"\a", 1, &written, nullptr));
}

ConsoleScreen::Shown ConsoleScreen::Wanted(int col, int row) const {
  return Shown{Glyph(screen_.ch(col, row)), ConsoleAttr(screen_.attr(col, row))};
}

// Each row's changed cells go out as one run, from its first change to its
// last: one call per changed row.
void ConsoleScreen::DrawChangedCells() {
  const int cols = geometry_.cols, rows = geometry_.rows;
  std::vector<CHAR_INFO> run(cols);
  for (int r = 0; r < rows; r++) {
    Shown* shown = &shown_[r * cols];
    int first = -1, last = -1;
    for (int c = 0; c < cols; c++) {
      if (Wanted(c, r) == shown[c]) continue;
      if (first < 0) first = c;
      last = c;
    }
    if (first < 0) continue;
    for (int c = first; c <= last; c++) {
      shown[c] = Wanted(c, r);
      run[c - first].Char.UnicodeChar = shown[c].glyph;
      run[c - first].Attributes = shown[c].attr;
    }
    Write(run.data(), last - first + 1, first, r);
  }
}

void ConsoleScreen::Write(const CHAR_INFO* cells, int count, int col, int row) {
  SMALL_RECT area = {static_cast<SHORT>(geometry_.left + col),
                     static_cast<SHORT>(geometry_.top + row),
                     static_cast<SHORT>(geometry_.left + col + count - 1),
                     static_cast<SHORT>(geometry_.top + row)};
  Check(WriteConsoleOutputW(out_, cells, {static_cast<SHORT>(count), 1}, {0, 0}, &area));
}

void ConsoleScreen::Check(BOOL ok) {
  if (!ok && failure_ == 0) failure_ = GetLastError();
}

void ConsoleScreen::PlaceCursor() {
  const int col = std::clamp(screen_.cursor_col(), 0, geometry_.cols - 1);
  const int row = std::clamp(screen_.cursor_row(), 0, geometry_.rows - 1);
  if (col != cursor_col_ || row != cursor_row_) {
    SetConsoleCursorPosition(
        out_, {static_cast<SHORT>(geometry_.left + col), static_cast<SHORT>(geometry_.top + row)});
    cursor_col_ = col;
    cursor_row_ = row;
  }
  const int visible = screen_.cursor_visible() ? 1 : 0;
  if (visible != cursor_shown_) {
    CONSOLE_CURSOR_INFO info = {cursor_size_, visible ? TRUE : FALSE};
    SetConsoleCursorInfo(out_, &info);
    cursor_shown_ = visible;
  }
}

}  // namespace host
