#include "runtime/system.h"

#include "platform/pc.h"

namespace system_detail {
uint16_t io_result = 0;
}  // namespace system_detail

namespace {

using system_detail::io_result;

uint8_t notices[kNotices][kNoticeMax];
uint8_t notice_lengths[kNotices];
uint8_t notice_count = 0;

// Appends the digits of value in the given base, width digits with leading
// zeros, upper-case.
uint8_t* AppendDigits(uint8_t* out, uint16_t value, uint16_t base, int width) {
  for (int i = width - 1; i >= 0; i--) {
    uint16_t digit = value % base;
    out[i] = static_cast<uint8_t>(digit < 10 ? '0' + digit : 'A' + digit - 10);
    value = static_cast<uint16_t>(value / base);
  }
  return out + width;
}

uint8_t* AppendText(uint8_t* out, const char* text) {
  while (*text != '\0') *out++ = static_cast<uint8_t>(*text++);
  return out;
}

// Steps 1 to 3 of every ending: the console closed, the handlers given back.
// Returns 0 or the error number of console output that was lost.
uint16_t CloseDown() {
  const uint16_t lost = DosCloseConsole();
  KbdRestoreBreak();
  DosRestoreInterrupts();
  return lost;
}

}  // namespace

// Nothing is pending or noted before the program starts, also when a host
// runs it again in the same process, as the tests do.
void SysInit() {
  io_result = 0;
  notice_count = 0;
  DosTakeOverInterrupts();
}

uint16_t IOResultCode() {
  uint16_t code = io_result;
  io_result = 0;
  return code;
}

void SetIOResult(uint16_t code) {
  if (io_result == 0) io_result = code;
}

// Output that never reached the screen or the transcript is a failure too:
// it is told, and a run that would have ended well ends with its number.
void HaltProgram(uint16_t code) {
  const uint16_t lost = CloseDown();
  if (lost != 0) {
    DosExplainLastError();
    if (code == 0) code = lost;
  }
  for (uint8_t i = 0; i < notice_count; i++) DosTellNotice(notices[i], notice_lengths[i]);
  DosExit(static_cast<uint8_t>(code));
}

void NoteForTheEnd(const uint8_t* text, uint8_t length) {
  if (notice_count == kNotices) return;
  if (length > kNoticeMax) length = kNoticeMax;
  for (uint8_t i = 0; i < length; i++) notices[notice_count][i] = text[i];
  notice_lengths[notice_count++] = length;
}

void HaltExplained(uint16_t code) {
  CloseDown();
  DosExplainLastError();
  DosExit(static_cast<uint8_t>(code));
}

void RunTimeError(uint16_t code, uint16_t unit, uint16_t line) {
  CloseDown();
  uint8_t report[40];
  uint8_t* end = AppendText(report, "Runtime error ");
  end = AppendDigits(end, static_cast<uint16_t>(code % 1000), 10, 3);
  end = AppendText(end, " at ");
  end = AppendDigits(end, unit, 16, 4);
  end = AppendText(end, ":");
  end = AppendDigits(end, line, 16, 4);
  end = AppendText(end, ".\r\n");
  DosWriteStdout(report, static_cast<uint16_t>(end - report));
  DosExplainLastError();
  DosExit(static_cast<uint8_t>(code));
}

void system_detail::IOFailed(uint16_t unit, uint16_t line) {
  RunTimeError(IOResultCode(), unit, line);
}
