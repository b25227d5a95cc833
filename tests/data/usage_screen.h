// The expected usage screen that the tests of the image, of the terminal
// program and of the DOS program all compare with (usage_screen_cells.inc).
#ifndef LINDRA_TESTS_DATA_USAGE_SCREEN_H_
#define LINDRA_TESTS_DATA_USAGE_SCREEN_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace usage_screen {

inline constexpr int kCols = 80;
inline constexpr int kRows = 25;

struct Cell {
  uint8_t row;
  uint8_t col;
  uint8_t ch;
  uint8_t attr;
};

inline constexpr Cell kCells[] = {
#include "tests/data/usage_screen_cells.inc"
};

// A stretch of one row in one attribute, as a screen shows it.
struct Run {
  int row;
  int col;
  std::string chars;  // code page 437
  uint8_t attr;
};

// The whole 80 x 25 screen after ShowUsage on a screen cleared in
// blank_attr: the painted cells, and blanks in blank_attr everywhere else,
// row by row in runs of one attribute.
inline std::vector<Run> ScreenRuns(uint8_t blank_attr) {
  Cell screen[kRows][kCols];
  for (int r = 0; r < kRows; r++) {
    for (int c = 0; c < kCols; c++) {
      screen[r][c] = {static_cast<uint8_t>(r), static_cast<uint8_t>(c), ' ', blank_attr};
    }
  }
  for (const Cell& cell : kCells) screen[cell.row][cell.col] = cell;
  std::vector<Run> runs;
  for (int r = 0; r < kRows; r++) {
    for (int c = 0; c < kCols; c++) {
      const Cell& cell = screen[r][c];
      if (c == 0 || runs.back().attr != cell.attr) runs.push_back({r, c, "", cell.attr});
      runs.back().chars += static_cast<char>(cell.ch);
    }
  }
  return runs;
}

}  // namespace usage_screen

#endif  // LINDRA_TESTS_DATA_USAGE_SCREEN_H_
