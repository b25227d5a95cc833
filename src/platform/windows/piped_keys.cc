#include "platform/windows/piped_keys.h"

namespace host {

bool PipedKeys::Read(uint16_t* key) {
  for (;;) {
    if (stream_.Take(key)) return true;
    if (next_ < count_) {
      if (!stream_.Feed(bytes_[next_++])) return false;
    } else if (at_end_) {
      if (ended_) return false;  // the stream has refused its last line
      ended_ = true;
      if (!stream_.End()) return false;
    } else if (!Fill()) {
      at_end_ = true;
    }
  }
}

std::string PipedKeys::RefusalMessage() const {
  char text[300];
  stream_.Describe(text, sizeof text);
  return text;
}

bool PipedKeys::Fill() {
  next_ = count_ = 0;
  // A pipe whose writer has gone, a failing read and the end of a file all
  // end the keys.
  return ReadFile(in_, bytes_, sizeof bytes_, &count_, nullptr) && count_ > 0;
}

}  // namespace host
