/*
 * Takes an output through FileReplacement in order: inspect, check and open at the start, then
 * commit or abandon at the end.
 */
#include "platform/hosted/replacing_output.h"

#include "platform/hosted/dos_files.h"

namespace host {

uint16_t StartReplacement(FileReplacement& replacement, const std::string& name,
                          std::string* reason) {
  reason->clear();
  if (uint16_t e = replacement.Inspect(name)) {
    *reason = replacement.reason();
    return e;
  }
  // The check needs the final name that Inspect found, and it precedes Open so that a refused
  // output creates no temporary file.
  if (uint16_t e = FileCheckOutput(replacement.final_name())) return e;
  if (uint16_t e = replacement.Open()) {
    *reason = replacement.reason();
    return e;
  }
  return 0;
}

uint16_t FinishReplacement(FileReplacement& replacement, bool keep, std::string* reason) {
  if (!keep) {
    replacement.Abandon();
    return 0;
  }
  if (uint16_t e = replacement.Commit()) {
    *reason = replacement.reason();
    return e;
  }
  FileHoldWritten(replacement.final_name());
  return 0;
}

}  // namespace host
