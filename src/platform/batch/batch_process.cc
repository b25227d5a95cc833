#include "platform/batch/batch_process.h"

namespace batch_host {

// The line is drawn from its start and what the last one left after it is
// erased, so that a shorter line covers a longer one.
void ShowProgressLine(std::string_view text) {
  std::string line = "\r";
  line += text;
  line += kEraseLine + 1;  // the erase without its carriage return
  WriteStandardError(line);
  NoteProgressLine(true);
}

void EraseProgressLine() {
  NoteProgressLine(false);
  WriteStandardError(kEraseLine);
}

}  // namespace batch_host
