#include "runtime/system.h"

#include "platform/pc.h"
#include "platform/run_end.h"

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

// Every end of the program, with the notices kept for it.
[[noreturn]] void End(platform::RunEnd end) {
  platform::EndLine lines[kNotices];
  for (uint8_t i = 0; i < notice_count; i++) lines[i] = {notices[i], notice_lengths[i]};
  end.notices = lines;
  end.notice_count = notice_count;
  platform::EndRun(end);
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

void HaltProgram(uint16_t code) {
  platform::RunEnd end;
  end.code = code;
  End(end);
}

void HaltUnseen(uint16_t code, const char* why) {
  if (!KbdTyped()) {
    uint8_t length = 0;
    while (why[length] != '\0' && length < kNoticeMax) length++;
    NoteForTheEnd(reinterpret_cast<const uint8_t*>(why), length);
  }
  HaltProgram(code);
}

void NoteForTheEnd(const uint8_t* text, uint8_t length) {
  if (notice_count == kNotices) return;
  if (length > kNoticeMax) length = kNoticeMax;
  for (uint8_t i = 0; i < length; i++) notices[notice_count][i] = text[i];
  notice_lengths[notice_count++] = length;
}

void HaltExplained(uint16_t code) {
  platform::RunEnd end;
  end.code = code;
  end.explain = true;
  End(end);
}

void RunTimeError(uint16_t code, uint16_t unit, uint16_t line) {
  uint8_t report[40];
  uint8_t* end = AppendText(report, "Runtime error ");
  end = AppendDigits(end, static_cast<uint16_t>(code % 1000), 10, 3);
  end = AppendText(end, " at ");
  end = AppendDigits(end, unit, 16, 4);
  end = AppendText(end, ":");
  end = AppendDigits(end, line, 16, 4);
  end = AppendText(end, ".\r\n");
  platform::RunEnd run_end;
  run_end.code = code;
  run_end.report = {report, static_cast<uint16_t>(end - report)};
  run_end.explain = true;
  End(run_end);
}

void system_detail::IOFailed(uint16_t unit, uint16_t line) {
  RunTimeError(IOResultCode(), unit, line);
}
