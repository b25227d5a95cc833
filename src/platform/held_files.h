// The files that a new output may not be, because the program has them open
// already: creating the output over one would empty it.  Every host keeps
// this rule when it creates a file; what tells it which file a handle or a
// standard stream holds is its own (a device and an inode, a volume and a
// file id, a canonical name).  Freestanding, so that every host compiles it.
#ifndef LINDRA_PLATFORM_HELD_FILES_H_
#define LINDRA_PLATFORM_HELD_FILES_H_

#include <stdint.h>

namespace platform {

// What an open file is to the program.
enum class Holder : uint8_t {
  kInputFile,   // a handle reading it
  kOutputFile,  // a handle writing it
  kStandardOutput,
  kStandardInput,
  kStandardError,
};

// The standard streams in the order a host looks at them: a terminal that
// is both standard output and standard input is the screen, and is told as
// standard output.
inline constexpr Holder kStandardStreams[] = {Holder::kStandardOutput, Holder::kStandardInput,
                                              Holder::kStandardError};

// Whether an output holds nothing that creating it over a held file could
// spoil, so that it may be the output whoever else has it open: the input,
// a handle writing it, a standard stream.  That is a character device that
// is no terminal or console (/dev/null, /dev/full, /dev/zero; NUL on
// Windows): it keeps nothing of what is written to it and gives nothing of
// it back.  A terminal or console shows the screen and gives the keys; a
// regular file, a FIFO or a pipe holds what was written to it or what is
// still to be read: those are refused when held.
bool HoldsNothingToSpoil(bool character_device, bool terminal);

// Why the output may not be a file so held, as the line on standard error
// tells it after the file's name: "the output is the input file", "the
// output is the program's own standard output", ...
const char* HeldCause(Holder holder);

}  // namespace platform

#endif  // LINDRA_PLATFORM_HELD_FILES_H_
