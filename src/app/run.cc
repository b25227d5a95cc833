#include "app/run.h"

#include "app/options.h"
#include "app/state.h"
#include "runtime/console.h"
#include "runtime/decimal.h"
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

// The lines after one whose spinner count is spin that leave the spinner
// as it is: up to the next of lines 51, 101, 151 and 201 of a cycle.
uint32_t QuietLinesAfter(int16_t spin) {
  const int16_t next = spin < 51 ? 51 : spin < 101 ? 101 : spin < 151 ? 151 : 201;
  return static_cast<uint32_t>(next - spin - 1);
}

// What each line becomes: the style's prefix and suffix around the line as
// it stands.
Conversion Lines;

// Every file operation is followed by the I/O check.  The spinner turns
// before a line is read, and the lines up to its next turn go in one call.
void ConvertLines() {
  SetConversion(Lines, Style.Prefix, Style.Suffix, kEscapeNone);
  SpinCount = 0;
  LineCount = 1;
  for (;;) {
    bool done = AtEndOfFile(InFile);
    IO_CHECK();
    if (done) break;
    LineCount++;
    SpinCount++;
    TurnSpinner();
    // This line and the quiet ones behind it; fewer at the end of the
    // input, or behind a line that was cut.
    const uint32_t converted = ConvertLines(InFile, OutFile, Lines, 1 + QuietLinesAfter(SpinCount));
    IO_CHECK();
    LineCount += converted - 1;
    SpinCount = static_cast<int16_t>(SpinCount + converted - 1);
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

void AddNumber(Notice& n, uint64_t value) {
  uint8_t digits[kMostDecimalDigits];
  const uint8_t count = DecimalDigits(value, digits);
  for (uint8_t i = 0; i < count && n.length < kNoticeMax; i++) n.text[n.length++] = digits[i];
}

// One line each, after the summary, for an input that looks like a Unix
// text file (LFs and no CR: it was read as one line) and for lines cut at
// 255 characters.  The exit code stays 0: the conversion is what the line
// rules say.
void NoteWhatTheRulesPassedOver(const ReadNotes& notes, uint64_t cut_lines) {
  if (notes.lf_seen && !notes.cr_seen) {
    Notice n;
    Add(n, "the input looks like a Unix text file (LF line ends, no CR): ");
    AddNumber(n, notes.lfs_kept);
    Add(n, notes.lfs_kept == 1 ? " LF was kept inside a line" : " LFs were kept inside lines");
    Add(n, ", as only CR ends a line here; convert it first, e.g. with unix2dos or sed 's/$/\\r/'");
    NoteForTheEnd(n.text, n.length);
  }
  if (cut_lines > 0) {
    Notice n;
    AddNumber(n, cut_lines);
    Add(n, cut_lines == 1 ? " line longer than 255 characters was cut to 255"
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
  NoteWhatTheRulesPassedOver(InFile.notes, InFile.cut_lines);
}
