// Mirrors a TextScreen in the Windows console: its cells through the
// console's cell output (characters as their code page 437 glyphs), the
// cursor through the console's cursor position and cursor info.  The screen
// lies in the console's screen buffer where the console's window showed it
// at start, and moves down with it when it scrolls.
#ifndef LINDRA_PLATFORM_WINDOWS_CONSOLE_SCREEN_H_
#define LINDRA_PLATFORM_WINDOWS_CONSOLE_SCREEN_H_

#include <stdint.h>
#include <windows.h>

#include <vector>

#include "platform/hosted/monitor.h"
#include "platform/hosted/text_screen.h"

namespace host {

class ConsoleScreen : public Monitor {
 public:
  // The screen's place in the console: at most 80 columns of the window,
  // all its rows (at most 255), and the cursor relative to the window.
  struct Geometry {
    int cols = 80, rows = 25;
    int left = 0, top = 0;  // the window's top-left cell in the buffer
    int window_cols = 80;
    int cursor_col = 0, cursor_row = 0;
  };
  // False when out is no console screen buffer.
  static bool Measure(HANDLE out, Geometry* geometry);

  // screen must be geometry.cols x geometry.rows.  Without colour every cell
  // is written in plain_attr, the user's own colours; cursor_size is kept
  // whenever the cursor is shown or hidden.
  ConsoleScreen(TextScreen& screen, HANDLE out, const Geometry& geometry, bool colour,
                WORD plain_attr, DWORD cursor_size);

  // Takes what the console shows into the screen's cells, so that the
  // program starts on it and only what it changes is written.
  void LoadCells();
  // Takes the console's cells to be blank, as the screen's are: only the
  // cells the program writes are drawn.
  void TakeAsBlank();
  // Writes the cells that changed, then places and shows or hides the
  // cursor.
  void Refresh() override;
  // The program ends: the console's cursor to column 0 of the row below the
  // lowest row that shows something (no blank on black), unless it stands
  // below it already, so that the shell's prompt and any line on standard
  // error never land on the form.  The screen's own cells stay as they are.
  void LeaveCursorBelow();
  // The program ends: everything shown, then the cursor below the form.
  void Close() override {
    Refresh();
    LeaveCursorBelow();
  }
  // Refresh, at most about 30 times a second; cheap to call often.
  void RefreshIfDue() override;
  // Scrolls the screen up one row as a line end on the window's bottom row
  // does: the top row stays in the console's buffer above the window.
  void ScrollUp(uint8_t attr) override;
  // Blanks the whole window in attr, beyond the screen's 80 columns too.
  void Clear(uint8_t attr) override;
  void Beep() override;
  // Windows' code of the first output that failed, 0 when none has.
  int failure() const override { return static_cast<int>(failure_); }

 private:
  // What a cell of the console holds, or is to hold.
  struct Shown {
    char16_t glyph;
    WORD attr;
    bool operator==(const Shown&) const = default;
  };
  Shown Wanted(int col, int row) const;
  WORD ConsoleAttr(uint8_t attr) const { return colour_ ? attr : plain_attr_; }
  void DrawChangedCells();
  void PlaceCursor();
  void Write(const CHAR_INFO* cells, int count, int col, int row);
  void Check(BOOL ok);

  TextScreen& screen_;
  HANDLE out_;
  Geometry geometry_;
  bool colour_;
  WORD plain_attr_;
  DWORD cursor_size_;
  std::vector<Shown> shown_;               // cols * rows
  int cursor_col_ = -1, cursor_row_ = -1;  // where the console's cursor is, -1 unknown
  int cursor_shown_ = -1;                  // its visibility, -1 unknown
  ULONGLONG last_refresh_ms_ = 0;
  DWORD failure_ = 0;
};

}  // namespace host

#endif  // LINDRA_PLATFORM_WINDOWS_CONSOLE_SCREEN_H_
