// The run time's text files over DOS handles that the host has opened
// already: lindra-batch opens its inputs and outputs by their host names
// (of any length) and through host::ReplaceFile, not by a DOS name.
#ifndef LINDRA_BATCH_OPEN_HANDLE_H_
#define LINDRA_BATCH_OPEN_HANDLE_H_

#include <stdint.h>

#include "runtime/text_file.h"

namespace batch {

// Sets f up as OpenForReading and CreateForWriting would once the file is
// open: nothing read or written yet.
void ReadThroughHandle(TextFile& f, uint16_t handle, LineRule rule);
void WriteThroughHandle(TextFile& f, uint16_t handle);

}  // namespace batch

#endif  // LINDRA_BATCH_OPEN_HANDLE_H_
