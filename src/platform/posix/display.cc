#include "platform/posix/display.h"

#include <errno.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <array>

#include "platform/cp437.h"
#include "platform/hosted/utf8_text.h"
#include "platform/pc.h"
#include "platform/posix/terminal.h"
#include "platform/posix/write_all.h"

namespace host {
namespace {

constexpr long long kRefreshIntervalNs = 33'000'000;  // about 30 frames a second
// Scrolls and clears queue their bytes until the next refresh; past this much
// they go out at once so that a long burst of output needs no large buffer.
constexpr size_t kMaxPending = 64 * 1024;

// The PC numbers its colours blue-green-red, the terminal red-green-blue.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The UTF-8 form of every character byte, made once.
const std::array<std::string, 256>& GlyphTable() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int b = 0; b < 256; b++) AppendUtf8(platform::Cp437Glyph(static_cast<uint8_t>(b)), t[b]);
    return t;
  }();
  return table;
}

long long NowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1'000'000'000LL + ts.tv_nsec;
}

void AppendNumber(int n, std::string& out) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += digits[--len];
}

}  // namespace

Display::Display(TextScreen& screen, int fd, bool colour, int first_row)
    : screen_(screen),
      fd_(fd),
      colour_(colour),
      first_row_(first_row),
      shown_(screen.memory(), screen.memory() + screen.cols() * screen.rows() * 2) {}

void Display::Refresh() {
  DrawChangedCells();
  PlaceCursor();
  Flush();
  last_refresh_ns_ = NowNs();
}

void Display::Close() {
  DrawChangedCells();
  PlaceCursor();
  // The shell's prompt, and any line on standard error before it, comes
  // where the cursor stands: never inside what the program showed.
  if (lowest_shown_ >= 0 && ClampedCursorRow() <= lowest_shown_) {
    if (lowest_shown_ + 1 < screen_.rows()) {
      MoveTo(0, lowest_shown_ + 1);
    } else {
      MoveTo(0, screen_.rows() - 1);
      out_ += "\r\n";
      term_col_ = term_row_ = -1;
    }
  } else if (ClampedCursorCol() != 0) {
    // Below it already, but not at the start of its row (the usage screen
    // leaves its cursor at column 1): the prompt starts the row.
    MoveTo(0, ClampedCursorRow());
  }
  Flush();
  SetLowestRowWritten(-1);  // the cursor stands below the form now
}

void Display::RefreshIfDue() {
  const long long now = NowNs();
  if (now - last_refresh_ns_ < kRefreshIntervalNs) return;
  if (out_.empty() && !CellsChanged() && !CursorChanged()) return;
  Refresh();
}

void Display::ScrollUp(uint8_t attr) {
  // The top row must be on the terminal before it leaves the screen, so that
  // the terminal's own scrollback holds what the program wrote.
  DrawChangedCells();
  screen_.ScrollUp(attr);
  const int cols = screen_.cols(), rows = screen_.rows();
  // With the pen in attr, a terminal that fills new lines with the current
  // background gives the new row its right colour already.
  AppendAttr(attr);
  MoveTo(0, rows - 1);
  out_ += '\n';
  const int row_bytes = cols * 2;
  memmove(shown_.data(), shown_.data() + row_bytes, (rows - 1) * row_bytes);
  // The new bottom row is taken as blanks in 07h; the screen holds blanks in
  // attr there, so any other attr has those cells drawn at the next refresh.
  // The rows written move up with the terminal's own.
  if (lowest_written_ >= 0) {
    lowest_written_--;
    top_written_ = top_written_ > 0 ? top_written_ - 1 : 0;
    if (lowest_written_ < 0) top_written_ = -1;
  }
  if (lowest_shown_ >= 0) {
    lowest_shown_--;
    SetLowestRowWritten(lowest_shown_ < 0 ? -1 : first_row_ + lowest_shown_);
  }
  uint8_t* bottom = shown_.data() + (rows - 1) * row_bytes;
  for (int c = 0; c < cols; c++) {
    bottom[c * 2] = kBlankChar;
    bottom[c * 2 + 1] = kBlankAttr;
  }
  if (out_.size() > kMaxPending) Flush();
}

void Display::Clear(uint8_t attr) {
  screen_.Clear(attr);
  AppendAttr(attr);
  // 2J erases the whole terminal, columns beyond the screen's width too.
  out_ += "\x1b[H\x1b[2J";
  term_col_ = 0;
  term_row_ = first_row_ == 0 ? 0 : -1;  // above the screen otherwise
  for (size_t i = 0; i < shown_.size(); i += 2) {
    shown_[i] = kBlankChar;
    shown_[i + 1] = attr;
  }
  if (out_.size() > kMaxPending) Flush();
}

void Display::Redraw(bool scrolled) {
  // The terminal is erased in its own colours from the top row written down
  // (all of it when it may have scrolled), and those rows are taken to be
  // blank: the refresh then draws what differs, as the first draw did.  A
  // blank that the first draw left alone is left alone again, so that a
  // terminal that rewraps its rows when it narrows (tmux) finds them as
  // long as they were, and not as wide as the screen.  Below the rows
  // written, what the shell wrote meanwhile is gone too.
  const int top = scrolled || top_written_ < 0 ? 0 : top_written_;
  pen_ = -1;
  term_col_ = term_row_ = -1;
  cursor_shown_ = -1;
  if (scrolled) {
    out_ += "\x1b[0m\x1b[2J";
  } else {
    MoveTo(0, top);
    out_ += "\x1b[0m\x1b[J";
  }
  for (size_t i = static_cast<size_t>(top) * screen_.cols() * 2; i < shown_.size(); i += 2) {
    shown_[i] = kBlankChar;
    shown_[i + 1] = kBlankAttr;
  }
  Refresh();
}

void Display::Beep() {
  out_ += '\a';
  Flush();
}

void Display::Flush() {
  if (out_.empty()) return;
  if (!WriteAll(fd_, out_) && failure_ == 0) failure_ = errno;
  out_.clear();
}

bool Display::CellsChanged() const {
  return memcmp(screen_.memory(), shown_.data(), shown_.size()) != 0;
}

bool Display::CursorChanged() const {
  return ClampedCursorCol() != term_col_ || ClampedCursorRow() != term_row_ ||
         static_cast<int>(screen_.cursor_visible()) != cursor_shown_;
}

int Display::ClampedCursorCol() const {
  const int col = screen_.cursor_col();
  return col < 0 ? 0 : col >= screen_.cols() ? screen_.cols() - 1 : col;
}

int Display::ClampedCursorRow() const {
  const int row = screen_.cursor_row();
  return row < 0 ? 0 : row >= screen_.rows() ? screen_.rows() - 1 : row;
}

void Display::DrawChangedCells() {
  const int cols = screen_.cols(), rows = screen_.rows();
  const int row_bytes = cols * 2;
  const uint8_t* memory = screen_.memory();
  const std::array<std::string, 256>& glyphs = GlyphTable();
  for (int r = 0; r < rows; r++) {
    const uint8_t* cells = memory + r * row_bytes;
    uint8_t* shown = shown_.data() + r * row_bytes;
    if (memcmp(cells, shown, row_bytes) == 0) continue;
    for (int c = 0; c < cols; c++) {
      const uint8_t ch = cells[c * 2], attr = cells[c * 2 + 1];
      if (ch == shown[c * 2] && attr == shown[c * 2 + 1]) continue;
      MoveTo(c, r);
      NoteRowWritten(r, ch, attr);
      AppendAttr(attr);
      out_ += glyphs[ch];
      shown[c * 2] = ch;
      shown[c * 2 + 1] = attr;
      // After the last column the terminal may wait to wrap, or stand
      // further right when it is wider than the screen: position anew.
      if (c == cols - 1) {
        term_col_ = term_row_ = -1;
      } else {
        term_col_ = c + 1;
      }
    }
  }
}

void Display::PlaceCursor() {
  MoveTo(ClampedCursorCol(), ClampedCursorRow());
  const int visible = screen_.cursor_visible() ? 1 : 0;
  if (visible != cursor_shown_) {
    out_ += visible ? "\x1b[?25h" : "\x1b[?25l";
    cursor_shown_ = visible;
  }
}

void Display::AppendAttr(uint8_t attr) {
  if (!colour_ || attr == pen_) return;
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  out_ += "\x1b[0;";
  AppendNumber(fg < 8 ? 30 + kAnsiColour[fg] : 90 + kAnsiColour[fg - 8], out_);
  out_ += ';';
  AppendNumber(40 + kAnsiColour[bg], out_);
  if (attr & 0x80) out_ += ";5";
  out_ += 'm';
  pen_ = attr;
}

void Display::MoveTo(int col, int row) {
  if (col == term_col_ && row == term_row_) return;
  out_ += "\x1b[";
  AppendNumber(first_row_ + row + 1, out_);
  out_ += ';';
  AppendNumber(col + 1, out_);
  out_ += 'H';
  term_col_ = col;
  term_row_ = row;
}

void Display::NoteRowWritten(int row, uint8_t ch, uint8_t attr) {
  if (top_written_ < 0 || row < top_written_) top_written_ = row;
  if (row > lowest_written_) lowest_written_ = row;
  // A blank on black, such as the new row of a scroll, shows nothing that
  // the shell's prompt could land on.
  const bool blank = (ch == ' ' || ch == 0x00 || ch == 0xFF) && (attr & 0x70) == 0;
  if (!blank && row > lowest_shown_) {
    lowest_shown_ = row;
    SetLowestRowWritten(first_row_ + row);
  }
}

}  // namespace host
