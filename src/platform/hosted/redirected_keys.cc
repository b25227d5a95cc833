#include "platform/hosted/redirected_keys.h"

namespace host {

RedirectedKeys::Got RedirectedKeys::Next(uint16_t* key) {
  for (;;) {
    if (ended_by_ != Got::kKey) return ended_by_;
    if (stream_.Take(key)) return Got::kKey;
    if (next_ < count_) {
      if (!stream_.Feed(bytes_[next_++])) ended_by_ = Got::kRefused;
      continue;
    }
    if (at_end_) {
      // Take gives Enter for ever once End has taken a sound last line.
      if (!stream_.End()) ended_by_ = Got::kRefused;
      continue;
    }
    next_ = count_ = 0;
    Read got = read_(bytes_, sizeof bytes_);
    switch (got.result) {
      case Read::Result::kBytes:
        count_ = got.count < sizeof bytes_ ? got.count : sizeof bytes_;
        break;
      case Read::Result::kEnd:
        at_end_ = true;
        break;
      case Read::Result::kFailed:
        // What came so far is no line to act on: it may be cut anywhere.
        failure_ = std::move(got);
        ended_by_ = Got::kFailed;
        break;
      case Read::Result::kInterrupted:
        return Got::kInterrupted;
    }
  }
}

std::string RedirectedKeys::Message() const {
  if (ended_by_ == Got::kFailed) return "keys: " + failure_.reason;
  char text[300];
  stream_.Describe(text, sizeof text);
  return text;
}

uint8_t RedirectedKeys::ExitCode() const {
  return ended_by_ == Got::kFailed ? static_cast<uint8_t>(failure_.error) : 1;
}

}  // namespace host
