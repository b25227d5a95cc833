#include "platform/posix/paste.h"

#include <stddef.h>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace host {
namespace {

constexpr char kClosing[] = "\x1b[201~";
constexpr int kClosingLength = sizeof kClosing - 1;
constexpr uint8_t kLf = 0x0A;
// A paste of more keys than this answers far more than the form asks: it
// is refused before it costs memory.
constexpr size_t kMaxKeys = 4096;

}  // namespace

bool Paste::Feed(uint8_t byte) {
  if (byte == static_cast<uint8_t>(kClosing[closing_matched_])) {
    if (++closing_matched_ < kClosingLength) return false;
    closing_matched_ = 0;
    return true;
  }
  if (closing_matched_ > 0) {
    // What looked like the closing sequence is part of the paste: it begins
    // with Esc, which no answer takes.
    refused_ = true;
    closing_matched_ = byte == kCharEsc ? 1 : 0;
    if (closing_matched_ > 0) return false;
  }
  Content(byte);
  return false;
}

void Paste::Content(uint8_t byte) {
  if (byte >= 0x80 || utf8_.pending()) {
    char32_t c;
    switch (utf8_.Feed(byte, &c)) {
      case platform::Utf8Decoder::kMore:
        return;
      case platform::Utf8Decoder::kChar: {
        const int pc = platform::Cp437FromTyped(c);
        if (pc < kFirstPrintable) {
          refused_ = true;
        } else {
          AddKey(static_cast<uint16_t>(pc), true);
        }
        return;
      }
      case platform::Utf8Decoder::kInvalid:
        refused_ = true;
        if (byte < 0x80) Content(byte);  // a byte that cut a character short
        return;
    }
  }
  const bool after_cr = after_cr_;
  after_cr_ = byte == kCharEnter;
  if (byte == kLf && after_cr) return;  // CR LF is one line end
  if (byte == kCharEnter || byte == kLf) {
    AddKey(kKeyEnter, false);
    line_chars_ = 0;
    return;
  }
  if (byte < kFirstPrintable || byte == 0x7F) {
    refused_ = true;
    return;
  }
  AddKey(byte, true);
}

void Paste::AddKey(uint16_t key, bool character) {
  if (character && ++line_chars_ > kAnswerLength) refused_ = true;
  if (keys_.size() >= kMaxKeys) refused_ = true;
  if (!refused_) keys_.push_back(key);
}

void Paste::Finish(std::deque<uint16_t>& keys) {
  if (utf8_.pending()) refused_ = true;  // a character cut short at the end
  if (dropped_) {
    // Nothing: the keys that came with it were dropped.
  } else if (refused_) {
    keys.push_back(kKeyRefused);
  } else {
    keys.insert(keys.end(), keys_.begin(), keys_.end());
  }
  *this = Paste();
}

}  // namespace host
