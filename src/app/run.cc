#include "app/run.h"

#include "app/options.h"
#include "app/state.h"
#include "runtime/console.h"
#include "runtime/system.h"
#include "screen/video.h"

namespace {

constexpr uint16_t kSourceUnit = 3;
constexpr uint8_t kSpinnerAttr = 0x0F;   // white on black
constexpr uint16_t kSpinnerColumn = 14;  // the blank of " [ ]"

void WriteWorkingRow() {
  WriteNewLine();
  SetTextColor(8);
  WriteText(" \xC3\xC4\xFE");  // " ├─■"
  SetTextColor(11);
  WriteText(" Working");
  SetTextColor(8);
  WriteText(" [ ]");
  WriteNewLine();
}

// The spinner's four tests, each made whatever the others gave, turn it in
// a cycle of 201 lines: from line 51 of a cycle the cell shows the vertical
// bar, from 101 the backslash, from 151 the hyphen, and from 201 the slash,
// which stays through the next cycle's first 50 lines.  Nothing else writes
// the cell during the run, so the cell is written only where its character
// changes: after every line it shows what the four tests would leave, for
// one compare a line.
void TurnSpinner() {
  uint8_t ch;
  switch (SpinCount) {
    case 51:
      ch = '|';
      break;
    case 101:
      ch = '\\';
      break;
    case 151:
      ch = '-';
      break;
    case 201:
      ch = '/';
      SpinCount = 0;
      break;
    default:
      return;
  }
  PutCharAttr(ch, static_cast<uint8_t>(PosCol), static_cast<uint8_t>(PosRow), kSpinnerAttr);
}

}  // namespace

// Every file operation is followed by the I/O check.  Only one that went to
// the system for a block can fail, so the check after a line operation that
// its buffer served alone is left out: it would find nothing.
void ConvertLines() {
  SpinCount = 0;
  LineCount = 1;
  for (;;) {
    bool done = AtEndOfFile(InFile);
    IO_CHECK();
    if (done) break;
    LineCount++;
    SpinCount++;
    TurnSpinner();
    if (ReadLineFrom(InFile, Line)) IO_CHECK();
    if (WriteTo(OutFile, Style.Prefix)) IO_CHECK();
    if (WriteTo(OutFile, Line)) IO_CHECK();
    if (WriteTo(OutFile, Style.Suffix)) IO_CHECK();
    if (EndLineTo(OutFile)) IO_CHECK();
  }
  CloseFile(InFile);
  IO_CHECK();
  CloseFile(OutFile);
  IO_CHECK();
}

namespace {

void ShowSummary() {
  PosCol = 24;
  SetTextColor(8);
  WriteText(" \xC3\xC4\xFE ");  // " ├─■ "
  SetTextColor(11);
  WriteText("Lines Converted :");
  WriteNewLine();
  SetTextColor(8);
  WriteText(" \xDF");  // " ▀"
  // MoveCursor counts from 1, so the 0-based row of " ▀" names the row above
  // it, and column 24 is 0-based column 23.
  PosRow = CursorRow();
  MoveCursor(static_cast<uint8_t>(PosCol), static_cast<uint8_t>(PosRow));
  SetTextColor(3);
  WriteCount(LineCount - 1);
  WriteNewLine();
  WriteNewLine();
  SetTextColor(9);
  WriteText(" Convert Ascii to Pascal/Pcboard(PPS)");
  SetTextColor(8);
  WriteText(" / ");
  SetTextColor(5);
  WriteText("Morvane Release'96");
  WriteNewLine();
  SetTextColor(7);
}

}  // namespace

void RunConversion() {
  WriteWorkingRow();
  PosRow = static_cast<uint16_t>(CursorRow() - 1);
  PosCol = kSpinnerColumn;
  ConvertLines();
  CursorOn();
  ShowSummary();
}
