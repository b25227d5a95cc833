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

// Every file operation is followed by the I/O check.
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
    ConvertLine(InFile, Line, OutFile, Style.Prefix, Style.Suffix);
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

// ---- Notices of what the line rules passed over -----------------------------

// A notice line being made, within the run time's limit.
struct Notice {
  uint8_t text[kNoticeMax];
  uint8_t length = 0;
};

void Add(Notice& n, const char* text) {
  while (*text != '\0' && n.length < kNoticeMax) n.text[n.length++] = static_cast<uint8_t>(*text++);
}

void AddNumber(Notice& n, uint32_t value) {
  char digits[11];
  int i = sizeof digits - 1;
  digits[i] = '\0';
  do {
    digits[--i] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  Add(n, digits + i);
}

// One line each, after the summary, for an input that looks like a Unix
// text file (LFs and no CR: it was read as one line) and for lines cut at
// 255 characters.  The exit code stays 0: the conversion is what the line
// rules say.
void NoteWhatTheRulesPassedOver(const ReadNotes& notes) {
  if (notes.lf_seen && !notes.cr_seen) {
    Notice n;
    Add(n, "the input looks like a Unix text file (LF line ends, no CR): ");
    AddNumber(n, notes.lfs_kept);
    Add(n, notes.lfs_kept == 1 ? " LF was kept inside a line" : " LFs were kept inside lines");
    Add(n, ", as only CR ends a line here; convert it first, e.g. with unix2dos or sed 's/$/\\r/'");
    NoteForTheEnd(n.text, n.length);
  }
  if (notes.cut_lines > 0) {
    Notice n;
    AddNumber(n, notes.cut_lines);
    Add(n, notes.cut_lines == 1 ? " line longer than 255 characters was cut to 255"
                                : " lines longer than 255 characters were cut to 255");
    NoteForTheEnd(n.text, n.length);
  }
}

}  // namespace

void RunConversion() {
  WriteWorkingRow();
  PosRow = static_cast<uint16_t>(CursorRow() - 1);
  PosCol = kSpinnerColumn;
  ConvertLines();
  CursorOn();
  ShowSummary();
  NoteWhatTheRulesPassedOver(InFile.notes);
}
