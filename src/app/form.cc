#include "app/form.h"

#include "app/state.h"
#include "runtime/console.h"
#include "runtime/system.h"
#include "screen/video.h"

namespace {

constexpr uint16_t kSourceUnit = 2;
constexpr uint16_t kAnswerColumn = 21;  // right behind each prompt's colon

void ReadName(String& name) {
  SetTextColor(15);
  SetCursorPos(static_cast<uint8_t>(PosCol), static_cast<uint8_t>(PosRow));
  ReadLine(name);
  SetTextColor(7);
}

}  // namespace

void RunForm() {
  SetTextColor(8);
  WriteNewLine();
  WriteText("\xDA\xC4\xFE");  // ┌─■
  SetTextColor(3);
  WriteText(" File To Convert.:");
  WriteNewLine();
  SetTextColor(8);
  WriteText("\xC0\xC2\xFE");  // └┬■
  SetTextColor(3);
  WriteText(" OutPut File.....:");
  WriteNewLine();
  SetTextColor(8);
  // " ├───────────────────────────-----····"
  WriteText(
      " \xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
      "\xC4\xC4\xC4\xC4\xC4\xC4\xC4-----\xFA\xFA\xFA\xFA");
  WriteNewLine();

  // The rows are known only now, after any scrolling the line ends caused.
  PosRow = static_cast<uint16_t>(CursorRow() - 3);
  PosCol = kAnswerColumn;
  ReadName(InName);
  if (InName.length == 0) HaltUnseen(1, "no input file name given");

  OpenForReading(InFile, InName);
  const uint16_t open_error = IOResultCode();
  // No second question: the form stays as it stands, and the exit code and
  // the host's reason tell a script or a make that no conversion was done.
  if (open_error != 0) {
    SetTextColor(7);
    HaltExplained(open_error);
  }

  PosCol = kAnswerColumn;
  PosRow = static_cast<uint16_t>(PosRow + 1);
  ReadName(OutName);
  if (OutName.length == 0) HaltUnseen(1, "no output file name given");

  CreateForWriting(OutFile, OutName);
  IO_CHECK();
  CursorOff();
}
