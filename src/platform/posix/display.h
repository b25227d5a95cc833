// Mirrors a TextScreen on a terminal with standard VT sequences, drawing only
// the cells that changed since the last refresh.
#ifndef LINDRA_PLATFORM_POSIX_DISPLAY_H_
#define LINDRA_PLATFORM_POSIX_DISPLAY_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/hosted/monitor.h"
#include "platform/hosted/text_screen.h"

namespace host {

class Display : public Monitor {
 public:
  // Writes to fd.  Without colour no SGR colour is ever sent.  The screen's
  // rows are the terminal's rows; the terminal is taken to show, in every
  // cell, what the screen holds now (the shell's text is left alone until
  // the program writes over it).
  // The screen's row 0 is the terminal's row first_row (from 0): a terminal
  // taller than the screen shows it on its bottom rows.
  Display(TextScreen& screen, int fd, bool colour, int first_row = 0);

  // Draws what changed, then places the terminal's cursor on the screen's
  // cursor and shows or hides it; all in one write.
  void Refresh() override;
  // Refresh, but only when about 1/30 s has passed since the last one; cheap
  // to call often.
  void RefreshIfDue() override;
  void BeforeKey() override { Refresh(); }
  // Refresh, then the terminal's cursor to column 0 of the row below the
  // lowest row that shows something, unless it already stands below it.
  void Close() override;
  // Draws what is pending, scrolls the screen and the terminal (a line feed
  // on its bottom row) so that what the terminal showed above stays there.
  // ScrollUp and Clear queue their bytes; they go out with the next refresh.
  void ScrollUp(uint8_t attr) override;
  // Blanks the screen and the whole terminal.
  void Clear(uint8_t attr) override;
  void Beep() override;
  // Erases the rows that the program has written and the rows below them,
  // then draws anew what they hold as the first draw did (a blank that it
  // left alone is left alone again), the cursor and its visibility, taking
  // nothing on the terminal for known: after a stop, when the shell may
  // have written there.  When the terminal may have scrolled, the whole
  // terminal is erased first, so that no part of a form that moved up stays
  // in sight.
  void Redraw(bool scrolled) override;
  // The lowest and the highest terminal row that the program has written;
  // -1 for none.  The lowest that shows something (no blank on black) is
  // told to the terminal's owner, which leaves the cursor below it.
  int lowest_row_written() const { return lowest_written_; }
  int top_row_written() const { return top_written_; }
  // 0, or the errno of the first write to the terminal that failed.
  int failure() const override { return failure_; }

 private:
  void Flush();
  bool CellsChanged() const;
  bool CursorChanged() const;
  int ClampedCursorCol() const;
  int ClampedCursorRow() const;
  void DrawChangedCells();
  void PlaceCursor();
  void AppendAttr(uint8_t attr);
  void MoveTo(int col, int row);
  void NoteRowWritten(int row, uint8_t ch, uint8_t attr);

  TextScreen& screen_;
  int fd_;
  bool colour_;
  int first_row_;
  std::vector<uint8_t> shown_;  // what the terminal shows, cols*rows*2
  std::string out_;
  int pen_ = -1;                       // attribute the terminal draws in now, -1 unknown
  int term_col_ = -1, term_row_ = -1;  // terminal cursor, -1 unknown
  int cursor_shown_ = -1;              // terminal cursor visibility, -1 unknown
  long long last_refresh_ns_ = 0;
  int top_written_ = -1, lowest_written_ = -1;
  int lowest_shown_ = -1;  // the lowest row with a cell that shows something
  int failure_ = 0;
};

}  // namespace host

#endif  // LINDRA_PLATFORM_POSIX_DISPLAY_H_
