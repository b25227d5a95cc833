/*
 * Recodes text between UTF-8 and code page 437 a byte at a time, and scans blocks for bytes beyond
 * ASCII. The bytes of an unfinished UTF-8 sequence gather in pending_ beside the decoder's own
 * state, so that a refusal can report them as read. A caller feeds a line through Take, then calls
 * End to catch a sequence that the line cut short.
 */
#include "runtime/recode.h"

#include "platform/cp437.h"
#include "runtime/line_scan.h"

int Recoder::TakeOther(uint8_t byte, uint8_t* out) {
  if (recoding_ == kRecodeNone) {
    out[0] = byte;
    return 1;
  }
  if (recoding_ == kRecodeCp437ToUtf8) return platform::EncodeUtf8(platform::Cp437Glyph(byte), out);
  const bool was_pending = utf8_.pending();
  char32_t c = 0;
  switch (utf8_.Feed(byte, &c)) {
    case platform::Utf8Decoder::kMore:
      // A nonzero length_ also keeps Take from passing the next ASCII byte straight through, so
      // the decoder sees the break.
      pending_[length_++] = byte;
      return 0;
    case platform::Utf8Decoder::kChar: {
      length_ = 0;
      const int cp437 = platform::Cp437FromText(c);
      if (cp437 < 0) {
        refusal_.c = c;
        return Refuse(Unrecodable::kNoForm);
      }
      out[0] = static_cast<uint8_t>(cp437);
      return 1;
    }
    case platform::Utf8Decoder::kInvalid:
      break;
  }
  // The byte belongs to the bad sequence unless it cut a pending one short
  // (and then starts something of its own).
  if (!was_pending || (byte & 0xC0) == 0x80) pending_[length_++] = byte;
  // C3h then '(' reports C3h alone; EDh A0h reports both bytes.
  return Refuse(Unrecodable::kNotUtf8);
}

bool Recoder::End() {
  if (length_ == 0) return true;
  Refuse(Unrecodable::kNotUtf8);
  return false;
}

int Recoder::Refuse(Unrecodable::Kind kind) {
  refusal_.kind = kind;
  if (kind == Unrecodable::kNotUtf8) {
    for (uint8_t i = 0; i < length_; i++) refusal_.bytes[i] = pending_[i];
    refusal_.length = length_;
  }
  length_ = 0;
  utf8_.Reset();
  return -1;
}

uint32_t FindHighByte(const uint8_t* buffer, uint32_t from, uint32_t end) {
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  uint32_t i = from;
  for (; i + 16 <= end; i += 16) {
    uint64_t words[2];
    __builtin_memcpy(words, buffer + i, sizeof words);
    if (((words[0] | words[1]) & kHighBits) != 0) break;
  }
  // Finds the exact place within the 16 bytes that stopped the loop above, or searches a tail
  // shorter than 16.
  for (; i < end; i++) {
    if (buffer[i] >= 0x80) return i;
  }
  return end;
}

bool IsUtf8BeyondAscii(const uint8_t* text, uint32_t n) {
  platform::Utf8Decoder utf8;
  bool beyond = false;
  for (uint32_t i = 0; i < n; i++) {
    // No later byte can finish a sequence pending here, unlike one cut by the end of the block.
    if (text[i] == kCtrlZ) return beyond && !utf8.pending();
    char32_t c = 0;
    const platform::Utf8Decoder::Result result = utf8.Feed(text[i], &c);
    if (result == platform::Utf8Decoder::kInvalid) return false;
    if (result == platform::Utf8Decoder::kChar && c >= 0x80) beyond = true;
  }
  return beyond;
}
