// The machine of lindra-batch, a program with no screen and no keys: the
// DOS file calls of pc.h over the host's file handles (hosted/dos_files.h)
// for its inputs, and over host descriptors that it hands in for what it
// opens another way (the standard streams, the outputs that
// host::FileReplacement makes); the process calls that its run time makes.
// batch_files.cc holds what every host shares, batch_files-posix.cc and
// batch_files-win32.cc what each does its own way.
#ifndef LINDRA_PLATFORM_BATCH_BATCH_FILES_H_
#define LINDRA_PLATFORM_BATCH_BATCH_FILES_H_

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

// ---- Files ------------------------------------------------------------------

// A DOS handle for a host descriptor that is open already (a POSIX file
// descriptor, a Windows HANDLE).  Closing the handle closes the descriptor
// only when it is owned, and first writes out every block written to it.
// A disk file's blocks after its first are written on a thread of their
// own, so that the conversion goes on while the system stores them; a write
// that fails there is told by the next write or by the close.  Returns 0 or
// a DOS error number (4: too many).
uint16_t AdoptDescriptor(intptr_t descriptor, bool owned, uint16_t* handle, bool disk_file = false);
intptr_t StandardInput();
intptr_t StandardOutput();

// Opens an input by its name (UTF-8) through the host's file handles.
// Returns 0 or a DOS error number, with the host's reason in *reason.
uint16_t OpenInput(const std::string& name, uint16_t* handle, std::string* reason);
// The size of a regular file (0 for anything else, as a pipe), for the
// progress line.
uint64_t SizeOfFile(const std::string& name);
uint64_t SizeOfStandardInput();

// The held-files rule (platform/held_files.h, kept by the host's file
// handles): every input of the run is held for all of it, from the start;
// an output may be put at a name only where the program holds nothing (no
// input, none of its standard streams, by any name).  0, or the DOS error
// number with the reason in *reason.
void HoldInput(const std::string& name);
// An output put in place at name: held as well for the rest of the run, so
// that a later input whose output is the same file is refused.
void HoldWritten(const std::string& name);
uint16_t CheckOutput(const std::string& name, std::string* reason);
// For an output that is standard output itself: whether that is the file
// an input's name reaches, or standard input's file (a device that keeps
// nothing is neither).
bool StandardOutputIsTheFile(const std::string& name);
bool StandardOutputIsStandardInput();

// The host's reason for the last failed read, write or close of a handle,
// and that handle.
std::string LastReason();
uint16_t LastFailedHandle();

// ---- Standard error, the clock, interrupts ------------------------------------

// One line on standard error, ended as the host ends lines; the lines
// kept by TellLineSoon go first.
void TellLine(std::string_view line);
// A line for standard error that may wait (given in up to three pieces): it is kept with the lines
// told so before it and written with them, some kilobytes at a time, so that a file of many cut
// lines does not cost a system call a line.  They go out before any other output to standard error
// (TellLine, the progress line) and when TellPending is called: at the end of each file and of the
// run.
void TellLineSoon(std::string_view line, std::string_view more = {}, std::string_view rest = {});
void TellPending();
// Text on standard error as it is (the progress line, redrawn in place).
void WriteStandardError(std::string_view text);
bool StandardErrorIsTerminal();
bool StandardOutputIsTerminal();
// The width of that terminal in columns as it is now (it may change while
// the program runs); 0 when unknown.
unsigned StandardErrorColumns();
// Whether a progress line stands on standard error now, so that an
// interrupt erases it before the program ends.
void NoteProgressLine(bool shown);
// A clock for the progress line, in milliseconds.
uint64_t MonotonicMilliseconds();

// Makes Ctrl-C (and the other signals that end the program) remove the
// output's temporary file (host::RemovePendingTemporary) before the
// program ends as the signal ends it.
void InstallInterruptCleanup();

// ---- What each host implements for batch_files.cc -----------------------------

// Moves bytes through a descriptor: 0 or the host's failure code
// (hosted/host_errors.h).  A read gives what has arrived, 0 bytes at the
// end (also of a pipe whose writer has gone).
uint32_t ReadDescriptor(intptr_t descriptor, uint8_t* buffer, uint32_t count, uint32_t* got);
uint32_t WriteDescriptor(intptr_t descriptor, const uint8_t* buffer, uint32_t count,
                         uint32_t* written);
uint32_t CloseDescriptor(intptr_t descriptor);
// The host's code for "bad handle" and "disk full".
extern const uint32_t kBadDescriptorCode;
extern const uint32_t kDiskFullCode;

}  // namespace batch_host

#endif  // LINDRA_PLATFORM_BATCH_BATCH_FILES_H_
