/*
 * Turns a RunEnd into the closing host calls, the last of which is DosExit. The refusing form only
 * fills in a code and a reason and goes the same way.
 */
#include "platform/run_end.h"

#include "platform/pc.h"

namespace platform {
namespace {

const char* program_name = "lindra";

}  // namespace

const char* ProgramName() { return program_name; }
// Keeps the pointer, not a copy, so the string must outlive every later use of the name.
void SetProgramName(const char* name) { program_name = name; }

void EndRun(const RunEnd& end) {
  uint16_t code = end.code;
  const uint16_t lost = DosCloseConsole();
  KbdRestoreBreak();
  DosRestoreInterrupts();
  if (end.report.length > 0) DosWriteStdout(end.report.text, end.report.length);
  if (end.explain || lost != 0) DosExplainLastError();
  // The run's own failure takes precedence: with 29 lost, code 0 becomes 29 but code 3 stays 3.
  if (lost != 0 && code == 0) code = lost;
  if (end.reason.length > 0) DosTellReason(end.reason.text, end.reason.length);
  for (uint8_t i = 0; i < end.notice_count; i++) {
    DosTellNotice(end.notices[i].text, end.notices[i].length);
  }
  DosExit(static_cast<uint8_t>(code));
}

void EndRunRefusing(uint16_t code, const char* reason, uint16_t length) {
  RunEnd end;
  end.code = code;
  end.reason = {reinterpret_cast<const uint8_t*>(reason), length};
  EndRun(end);
}

}  // namespace platform
