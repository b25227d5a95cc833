// A change of character set between a text and the statements that print
// it (lindra-batch's --cp437 and --utf8): each character of 80h and above
// becomes its form in the other set, one character at a time; the ASCII
// bytes 00h-7Fh, control codes among them, stay as they are.  Line ends
// are found on the bytes as read: UTF-8 has no byte below 80h inside a
// character.
#ifndef LINDRA_RUNTIME_RECODE_H_
#define LINDRA_RUNTIME_RECODE_H_

#include <stdint.h>

#include "platform/utf8.h"

enum Recoding : uint8_t {
  kRecodeNone,         // every byte as it stands
  kRecodeUtf8ToCp437,  // --cp437: UTF-8 text written in code page 437
  kRecodeCp437ToUtf8,  // --utf8: code page 437 written in UTF-8
};

// The most bytes that one character becomes: a character of code page 437
// in UTF-8.
inline constexpr uint32_t kMostRecodedBytes = 3;

// What a change of character set refused: a character that code page 437
// has no form for, or bytes that are no UTF-8.
struct Unrecodable {
  enum Kind : uint8_t { kNone, kNoForm, kNotUtf8 };
  Kind kind = kNone;
  char32_t c = 0;  // kNoForm: the character
  // kNotUtf8: the bytes of the sequence that no character begins or ends
  // with, as read.
  uint8_t bytes[platform::kMaxUtf8Bytes] = {};
  uint8_t length = 0;
};

// The characters of one line, a byte at a time.
class Recoder {
 public:
  explicit Recoder(Recoding recoding) : recoding_(recoding) {}

  // Takes the line's next byte: writes the bytes of the character that it
  // ends to out (room for kMostRecodedBytes) and returns their count; 0
  // while a character goes on; -1 when it is refused, and refusal() says
  // why (nothing more may be fed).
  int Take(uint8_t byte, uint8_t* out) {
    if (byte < 0x80 && length_ == 0) [[likely]] {
      out[0] = byte;
      return 1;
    }
    return TakeOther(byte, out);
  }
  // The line has ended: false when a character was left unfinished.
  bool End();

  const Unrecodable& refusal() const { return refusal_; }

 private:
  int TakeOther(uint8_t byte, uint8_t* out);
  int Refuse(Unrecodable::Kind kind);

  Recoding recoding_;
  platform::Utf8Decoder utf8_;
  uint8_t pending_[platform::kMaxUtf8Bytes] = {};  // the bytes of the character so far
  uint8_t length_ = 0;
  Unrecodable refusal_;
};

// The place of the first byte of 80h or above among the bytes of buffer
// from `from` up to end, or end.
uint32_t FindHighByte(const uint8_t* buffer, uint32_t from, uint32_t end);

// Whether the n bytes at text, up to a Ctrl-Z among them, are UTF-8 with a
// character beyond ASCII: a text whose characters code page 437 shows as
// others.  A character cut short by the end of the bytes counts as whole.
bool IsUtf8BeyondAscii(const uint8_t* text, uint32_t n);

#endif  // LINDRA_RUNTIME_RECODE_H_
