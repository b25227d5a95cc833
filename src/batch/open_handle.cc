#include "batch/open_handle.h"

namespace batch {

void ReadThroughHandle(TextFile& f, uint16_t handle, LineRule rule) {
  f.name.length = 0;
  f.handle = handle;
  f.size = kFileBufferSize;
  f.pos = 0;
  f.end = 0;
  f.rule = rule;
  f.lf_pending = false;
  f.ends_known = false;
  f.cut_lines = 0;
  f.fetched = 0;
  f.notes = ReadNotes();
  f.notes.ended = rule != kLinesDos;
  f.mode = kFileReading;
}

void WriteThroughHandle(TextFile& f, uint16_t handle) {
  ReadThroughHandle(f, handle, kLinesDos);
  f.mode = kFileWriting;
}

}  // namespace batch
