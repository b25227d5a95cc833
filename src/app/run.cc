#include "app/run.h"

#include "app/form.h"
#include "app/options.h"
#include "app/state.h"
#include "runtime/console.h"
#include "runtime/system.h"
#include "screen/video.h"

namespace {

constexpr uint16_t kSourceUnit = 3;
constexpr uint8_t kSpinnerAttr = 0x0F;  // white on black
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

// Four tests, each made whatever the others gave: a cycle of 201 lines.
void TurnSpinner() {
  uint8_t col = static_cast<uint8_t>(PosCol);
  uint8_t row = static_cast<uint8_t>(PosRow);
  if (SpinCount > 50) PutCharAttr('|', col, row, kSpinnerAttr);
  if (SpinCount > 100) PutCharAttr('\\', col, row, kSpinnerAttr);
  if (SpinCount > 150) PutCharAttr('-', col, row, kSpinnerAttr);
  if (SpinCount > 200) {
    PutCharAttr('/', col, row, kSpinnerAttr);
    SpinCount = 0;
  }
}

}  // namespace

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
    ReadLineFrom(InFile, Line);
    IO_CHECK();
    WriteTo(OutFile, Style.Prefix);
    IO_CHECK();
    WriteTo(OutFile, Line);
    IO_CHECK();
    WriteTo(OutFile, Style.Suffix);
    IO_CHECK();
    EndLineTo(OutFile);
    IO_CHECK();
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
  FinishProgram();
}
