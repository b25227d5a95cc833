// The machine of lindra-batch, a program with no screen and no keys: the
// DOS file calls of pc.h over the host's own descriptors, which the program
// opens by their host names (of any length) and hands in, and the process
// calls that its run time makes.  One implementation for POSIX
// (batch_files-posix.cc), one for Windows (batch_files-win32.cc).
#ifndef LINDRA_PLATFORM_BATCH_BATCH_FILES_H_
#define LINDRA_PLATFORM_BATCH_BATCH_FILES_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace batch_host {

// The program's arguments after its name, as UTF-8 on every host.
std::vector<std::string> Arguments(int argc, const void* argv);

// A DOS handle for a host descriptor that is open already.  Closing the
// handle closes the descriptor only when it is owned.  Returns 0 or a DOS
// error number (4: too many handles).
uint16_t AdoptDescriptor(intptr_t descriptor, bool owned, uint16_t* handle);
// The standard streams' descriptors.
intptr_t StandardInput();
intptr_t StandardOutput();

// Opens an input by its host name for reading (a folder is access denied,
// 5), as a DOS handle.  Returns 0 or a DOS error number, with the host's
// reason in *reason.
uint16_t OpenInput(const std::string& name, uint16_t* handle, std::string* reason);

// The size of a handle's file (0 when it has none, as a pipe).
uint64_t FileSize(uint16_t handle);

// The held-files rule (platform/held_files.h, kept by the host's file
// services): every input of the run is held for all of it, from the start;
// an output may be written at a name only where the program holds nothing
// (no input, none of its standard streams, by any name).  0, or the DOS
// error number with the reason in *reason.
void HoldInput(const std::string& name);
uint16_t CheckOutput(const std::string& name, std::string* reason);
// For an output that is standard output itself: whether that is the file
// an input name reaches, or standard input's file (a device that keeps
// nothing is neither).
bool StandardOutputIsTheFile(const std::string& name);
bool StandardOutputIsStandardInput();

// The host's reason for the last failed read, write or close of a handle,
// and that handle.
std::string LastReason();
uint16_t LastFailedHandle();

// Writes text to standard error as it is.
void WriteStandardError(const std::string& text);
bool StandardErrorIsTerminal();
// Whether a progress line stands on standard error now, so that an
// interrupt erases it before the program ends.
void NoteProgressLine(bool shown);
// A clock for the progress line, in milliseconds.
uint64_t MonotonicMilliseconds();

// Makes Ctrl-C (and the other signals that end the program) remove the
// output's temporary file (host::RemovePendingTemporary) before the
// program ends as the signal ends it.
void InstallInterruptCleanup();

}  // namespace batch_host

#endif  // LINDRA_PLATFORM_BATCH_BATCH_FILES_H_
