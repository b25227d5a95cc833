/*
 * Turns a text screen into lines of UTF-8. Transcript gathers the history rows and then the
 * visible rows through RowText, which measures a row with TextWidth and converts that part with
 * CellsText, so a blank row becomes an empty string. The empty strings at both ends of the list
 * are then left out.
 */
#include "platform/hosted/transcript.h"

#include <stdint.h>

#include <vector>

#include "platform/cp437.h"
#include "platform/hosted/utf8_text.h"

namespace host {
namespace {

bool IsBlank(uint8_t ch) { return ch == 0x20 || ch == 0x00; }

std::string RowText(const uint8_t* cells, int cols) {
  return CellsText(cells, 0, TextWidth(cells, cols));
}

}  // namespace

int TextWidth(const uint8_t* cells, int cols) {
  int end = cols;
  while (end > 0 && IsBlank(cells[(end - 1) * 2])) end--;
  return end;
}

std::string CellsText(const uint8_t* cells, int from, int to) {
  std::string text;
  for (int c = from; c < to; c++) {
    const uint8_t ch = cells[c * 2];
    AppendUtf8(IsBlank(ch) ? U' ' : platform::Cp437Glyph(ch), text);
  }
  return text;
}

std::string Transcript(const TextScreen& screen) {
  std::vector<std::string> lines;
  for (const std::vector<uint8_t>& row : screen.history()) {
    lines.push_back(RowText(row.data(), static_cast<int>(row.size() / 2)));
  }
  const int row_bytes = screen.cols() * 2;
  for (int r = 0; r < screen.rows(); r++) {
    lines.push_back(RowText(screen.memory() + r * row_bytes, screen.cols()));
  }
  // When every row is blank, first runs up to last and the range is empty, so the result is too.
  size_t first = 0, last = lines.size();
  while (first < last && lines[first].empty()) first++;
  while (last > first && lines[last - 1].empty()) last--;
  std::string out;
  for (size_t i = first; i < last; i++) {
    out += lines[i];
    out += '\n';
  }
  return out;
}

}  // namespace host
