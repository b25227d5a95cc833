/*
 * Turns a Holder into the cause text that HeldFiles::Refusal hands to its caller. The strings are
 * literals, so the pointer stays valid for the whole run and nobody frees it.
 */
#include "platform/held_files.h"

namespace platform {

const char* HeldCause(Holder holder) {
  switch (holder) {
    case Holder::kInputFile:
      return "the output is the input file";
    case Holder::kOutputFile:
      return "the output is already being written";
    case Holder::kRunInput:
      return "the output is one of the run's inputs";
    case Holder::kRunOutput:
      return "the output is already written by this run";
    case Holder::kStandardOutput:
      return "the output is the program's own standard output";
    case Holder::kStandardInput:
      return "the output is the program's own standard input";
    case Holder::kStandardError:
      return "the output is the program's own standard error";
  }
  // Reached only by a value outside the enumerators, as each of those returns above.
  return "the output is already open";
}

}  // namespace platform
