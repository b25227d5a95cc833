// Program start-up and termination, the I/O result and the run-time error
// report.
#ifndef LINDRA_RUNTIME_SYSTEM_H_
#define LINDRA_RUNTIME_SYSTEM_H_

#include <stdint.h>

// The run time's own start-up: runs before everything else and takes over
// the Ctrl-C and critical-error handlers.
void SysInit();

// Returns the number of the last I/O failure (0 for none) and resets it.
uint16_t IOResultCode();
// Records a failure; the first one stands until it is read or acted on.
void SetIOResult(uint16_t code);

// Ends the program with that exit code: the console is closed with its
// pending output shown, the handlers taken over at start-up are given back.
[[noreturn]] void HaltProgram(uint16_t code);
// Keeps a line (at most kNoticeMax bytes) that HaltProgram tells on
// standard error after the console is closed; the first kNotices are kept.
inline constexpr uint8_t kNotices = 2;
inline constexpr uint8_t kNoticeMax = 200;
void NoteForTheEnd(const uint8_t* text, uint8_t length);
// HaltProgram(code) for an end that the screen does not explain, such as
// an empty answer: when nobody typed the keys (they came from a file or a
// pipe), why is told on standard error as a notice, so that a script
// learns it.  At the keyboard the screen is all there is.
[[noreturn]] void HaltUnseen(uint16_t code, const char* why);
// HaltProgram(code) for a failed file operation that the program expected
// and decided on itself: no run-time error report, only what the host knows
// of the failure (the file and the reason) after the console is closed.
[[noreturn]] void HaltExplained(uint16_t code);
// HaltProgram(code) that first writes "Runtime error NNN at SSSS:OOOO." to
// standard output, naming the unit and source line of the failing call.
[[noreturn]] void RunTimeError(uint16_t code, uint16_t unit, uint16_t line);

namespace system_detail {
// The pending I/O failure, 0 for none; IOResultCode reads and resets it.
extern uint16_t io_result;
// RunTimeError for the pending failure.
[[noreturn]] void IOFailed(uint16_t unit, uint16_t line);
}  // namespace system_detail

// Whether a failure is pending, for an operation made of others that stops
// at the first failure; the I/O check acts on it.
inline bool IOFailurePending() { return system_detail::io_result != 0; }

// The I/O check that follows a file operation: a pending failure ends the
// program through RunTimeError.  Inline, as it follows every one: a test of
// the pending failure.
inline void IOCheck(uint16_t unit, uint16_t line) {
  if (system_detail::io_result != 0) [[unlikely]] {
    system_detail::IOFailed(unit, line);
  }
}

// Each source file of the program that checks I/O names its unit number
// (kSourceUnit), so that a run-time error report says where it happened.
#define IO_CHECK() IOCheck(kSourceUnit, static_cast<uint16_t>(__LINE__))

#endif  // LINDRA_RUNTIME_SYSTEM_H_
