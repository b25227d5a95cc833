#include "platform/posix/teletype.h"

#include <errno.h>

#include "platform/hosted/transcript.h"
#include "platform/posix/write_all.h"

namespace host {

Teletype::Teletype(TextScreen& screen, int fd)
    : screen_(screen), fd_(fd), row_(screen.cursor_row()) {}

void Teletype::BeforeKey() {
  CatchUp();
  Flush();
}

void Teletype::Close() {
  int last = screen_.rows() - 1;
  while (last >= row_ && TextWidth(Row(last), screen_.cols()) == 0) last--;
  if (col_ > 0 && last < row_) last = row_;  // a row begun is ended
  while (row_ <= last) EndRow();
  Flush();
}

void Teletype::ScrollUp(uint8_t attr) {
  // The top row leaves the screen: written out first if it is the one
  // being written.
  if (row_ == 0) {
    EndRow();
    row_ = 0;
  } else {
    row_--;
  }
  screen_.ScrollUp(attr);
}

void Teletype::Clear(uint8_t attr) {
  Close();
  screen_.Clear(attr);
  row_ = 0;
  col_ = 0;
  text_ = false;
}

void Teletype::Beep() {
  out_ += '\a';
  Flush();
}

const uint8_t* Teletype::Row(int row) const { return screen_.memory() + row * screen_.cols() * 2; }

void Teletype::EndRow() {
  const int width = TextWidth(Row(row_), screen_.cols());
  // Blank rows before the first text are left out, as in the transcript.
  if (width > 0 || text_) {
    if (width > col_) out_ += CellsText(Row(row_), col_, width);
    out_ += '\n';
    text_ = true;
  }
  row_++;
  col_ = 0;
}

void Teletype::CatchUp() {
  const int cursor_row = screen_.cursor_row();
  // A cursor that went back above the row being written cannot be followed.
  if (cursor_row < row_) return;
  while (row_ < cursor_row) EndRow();
  const int cursor_col = screen_.cursor_col();
  if (cursor_col > col_) {
    out_ += CellsText(Row(row_), col_, cursor_col);
    text_ = true;
  } else if (cursor_col < col_) {
    // Backspace, blank, backspace, as a terminal's own line editing erases.
    const int n = col_ - cursor_col;
    out_.append(n, '\b');
    out_.append(n, ' ');
    out_.append(n, '\b');
  }
  col_ = cursor_col;
}

void Teletype::Flush() {
  if (out_.empty()) return;
  if (!WriteAll(fd_, out_) && failure_ == 0) failure_ = errno;
  out_.clear();
}

}  // namespace host
