#include "platform/held_files.h"

namespace platform {

bool HoldsNothingToSpoil(bool character_device, bool terminal) {
  return character_device && !terminal;
}

const char* HeldCause(Holder holder) {
  switch (holder) {
    case Holder::kInputFile:
      return "the output is the input file";
    case Holder::kOutputFile:
      return "the output is already being written";
    case Holder::kStandardOutput:
      return "the output is the program's own standard output";
    case Holder::kStandardInput:
      return "the output is the program's own standard input";
    case Holder::kStandardError:
      return "the output is the program's own standard error";
  }
  return "the output is already open";
}

}  // namespace platform
