/*
 * Binds text files to DOS handles that are already open by passing them to UseHandle, with a line
 * rule for reading and none for writing.
 */
#include "batch/open_handle.h"

namespace batch {

void ReadThroughHandle(TextFile& f, uint16_t handle, LineRule rule) {
  UseHandle(f, handle, kFileReading, rule);
}

void WriteThroughHandle(TextFile& f, uint16_t handle) { UseHandle(f, handle, kFileWriting); }

}  // namespace batch
