// What lindra-batch needs of its process beside the host's files (its
// files are the host's file handles, hosted/dos_files.h): its arguments,
// its standard streams at the start, the terminal that standard error may
// be (its width, the progress line drawn there), a clock, and the end by a
// signal.  batch_process.cc holds what every host shares,
// batch_process-posix.cc and batch_process-win32.cc what each does its own
// way.
#ifndef LINDRA_PLATFORM_BATCH_BATCH_PROCESS_H_
#define LINDRA_PLATFORM_BATCH_BATCH_PROCESS_H_

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

namespace batch_host {

// The program's arguments after its name, as UTF-8 on every host.
std::vector<std::string> Arguments(int argc, const void* argv);

// First of all, before any file is opened: a standard stream that is
// closed gets a stand-in, so that no file the program opens takes its
// number, and stays closed to the program (reading or writing it fails).
void TakeStandardStreams();

// The size of a regular file (0 for anything else, as a pipe), for the
// progress line.
uint64_t SizeOfFile(const std::string& name);
uint64_t SizeOfStandardInput();

bool StandardErrorIsTerminal();
bool StandardOutputIsTerminal();
// The width of that terminal in columns as it is now (it may change while
// the program runs); 0 when unknown.
unsigned StandardErrorColumns();
// A clock for the progress line, in milliseconds.
uint64_t MonotonicMilliseconds();

// The progress line on the terminal of standard error: text drawn in place
// of the line before it, and the line erased.  An interrupt erases it too
// before the program ends.
void ShowProgressLine(std::string_view text);
void EraseProgressLine();

// Makes Ctrl-C (and the other signals that end the program) remove the
// output's temporary file (host::RemovePendingTemporary) before the
// program ends as the signal ends it.
void InstallInterruptCleanup();

// ---- What each host implements for batch_process.cc --------------------------

// What erases the line that the cursor is on, from its start.
inline constexpr char kEraseLine[] = "\r\x1b[K";
// Text on standard error as it is.
void WriteStandardError(std::string_view text);
// Whether a progress line stands on standard error now, for the end by a
// signal.
void NoteProgressLine(bool shown);

}  // namespace batch_host

#endif  // LINDRA_PLATFORM_BATCH_BATCH_PROCESS_H_
