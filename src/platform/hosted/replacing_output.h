// What both hosts' file handles do for an output that replaces its name
// (host::FileCreateReplacing, dos_files.h) over host::FileReplacement:
// the steps from a name to an open temporary file, and from a closed
// handle to the file in place.
#ifndef LINDRA_PLATFORM_HOSTED_REPLACING_OUTPUT_H_
#define LINDRA_PLATFORM_HOSTED_REPLACING_OUTPUT_H_

#include <stdint.h>

#include <string>

#include "platform/hosted/replace_file.h"

namespace host {

// Looks at name, makes sure that the program may write there (the
// held-files rule, host::FileCheckOutput on the file that the output
// becomes) and opens the temporary file (or the device).  0, or the DOS
// error number with the reason in *reason; an empty reason when the check
// refused it, which has told its failure already.
uint16_t StartReplacement(FileReplacement& replacement, const std::string& name,
                          std::string* reason);
// With keep, puts the output in place and holds it for the rest of the run
// (host::FileHoldWritten), so that no later output of the run replaces it;
// else removes the temporary file.  0, or the DOS error number of a failure
// to put it in place, with the reason in *reason.
uint16_t FinishReplacement(FileReplacement& replacement, bool keep, std::string* reason);

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_REPLACING_OUTPUT_H_
