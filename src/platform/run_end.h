// One way a run ends, whatever ends it: the core's halts and run-time
// errors, and a host's refusal of what it cannot go on with (a line of
// piped keys that cannot be typed, keys that cannot be read, a standard
// stream that cannot be stood in for).  EndRun owns the order of the end:
// the screen's last output and the transcript (DosCloseConsole), the
// terminal and the handlers given back, the run-time report on standard
// output, the lines on standard error after the program's name (the host's
// reason for the last failure, why the run ended, the notices), the exit
// code.  Freestanding, so that every host and the core use it.
#ifndef LINDRA_PLATFORM_RUN_END_H_
#define LINDRA_PLATFORM_RUN_END_H_

#include <stdint.h>

namespace platform {

// The name before every line the program tells on standard error:
// "lindra" unless a front end with a name of its own sets another first.
const char* ProgramName();
void SetProgramName(const char* name);

// A line of text, without its line end.
struct EndLine {
  const uint8_t* text = nullptr;
  uint16_t length = 0;
};

struct RunEnd {
  uint16_t code = 0;  // the exit code; its low 8 bits reach the system
  // "Runtime error ..." for standard output, or none.
  EndLine report;
  // Whether the host tells what it knows of the last failed file
  // operation.  Console output that was lost is told whatever this says,
  // and ends a run that would have ended well with its number.
  bool explain = false;
  // Why the run ended, when the screen does not say it, or none: every
  // host tells it (DosTellReason).
  EndLine reason;
  // Notices of what the run passed over, told where the host tells notices
  // (DosTellNotice).
  const EndLine* notices = nullptr;
  uint8_t notice_count = 0;
};

[[noreturn]] void EndRun(const RunEnd& end);

// EndRun with only a reason: a host's refusal.
[[noreturn]] void EndRunRefusing(uint16_t code, const char* reason, uint16_t length);

}  // namespace platform

#endif  // LINDRA_PLATFORM_RUN_END_H_
