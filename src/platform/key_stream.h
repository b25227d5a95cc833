// The keys of a redirected standard input, the same on every host: its
// lines are what a user would type, each ending in one Enter.
//  - CR, LF and CR LF each end a line; at the end of the input every key is
//    Enter.  A Ctrl-Z as the last byte of its line is the end of the input,
//    as in a DOS text file.
//  - A 00h byte and the byte after it give a key without a character code,
//    with that byte as its scan code (an arrow key, for example).
//  - Every other byte, or character, is its own key: a control code
//    (01h-1Fh, 7Fh) the editing key it is, anything else a character.
// The bytes are code page 437 as they are (on DOS) or UTF-8 (where files
// and terminals hold UTF-8): a UTF-8 character becomes the byte that shows
// exactly it.
// A line is handed out only once it is whole and known to be sound, so that
// a line that cannot be typed as it stands is refused before any of its
// keys acts: one with a character that code page 437 cannot hold as itself
// (no such character, or the glyph of a control code), with a control code
// that is no editing key (a tab, a Ctrl-Z within the line: the line editor
// drops it, so the line would become another), with bytes that are no UTF-8, or with more
// characters than a line holds.  Freestanding, so
// that every host compiles it.
#ifndef LINDRA_PLATFORM_KEY_STREAM_H_
#define LINDRA_PLATFORM_KEY_STREAM_H_

#include <stdint.h>

#include "platform/keys.h"
#include "platform/utf8.h"

namespace platform {

class KeyStream {
 public:
  enum class Encoding { kCp437, kUtf8 };
  enum class Fault { kNone, kNoCp437Form, kControlGlyph, kNotEditingKey, kNotUtf8, kTooLong };

  // constexpr: a host may keep one in a global that needs no constructor run.
  constexpr explicit KeyStream(Encoding encoding) : encoding_(encoding) {}

  // The next key of a line that is whole and sound; after the end of the
  // input, once every line is out, Enter for ever.  False when the stream
  // needs more bytes first (Feed, or End when there are none).
  bool Take(uint16_t* key);
  // Takes the next byte of the input.  False when it completes a refused
  // line: the stream takes nothing more, fault() and Describe say why.
  bool Feed(uint8_t byte);
  // The input has ended: an unfinished last line is whole now.  False when
  // that line is refused.
  bool End();

  Fault fault() const { return fault_; }
  // The 1-based number of the line that is read or was refused.
  uint16_t line_number() const { return line_number_; }
  // Writes the message for a refused line, the program's name and a line
  // end left to the host, to out (at most size - 1 bytes and a terminating
  // 0), for example
  //   keys, line 2: "report€.txt": '€' has no code page 437 form; no file was written
  // The line's text is shown as every message shows a name
  // (platform/shown_name.h), so that no terminal acts on it.  Returns the
  // length written.
  uint16_t Describe(char* out, uint16_t size) const;

  class Writer;

 private:
  // Keys of a line, including those without a character: room for a
  // full line and as many again.
  static constexpr uint16_t kMaxLineKeys = 2 * kAnswerLength + 2;
  // The line's bytes kept for the message.
  static constexpr uint16_t kMaxTextBytes = 160;

  bool FeedUtf8(uint8_t byte);
  bool AddByte(uint8_t byte);
  bool AddKey(uint16_t key);
  bool AddCharacter(char32_t c);
  bool EndLine(bool with_enter);
  bool Refuse(Fault fault);
  void DescribeCharacter(Writer& w) const;
  void KeepText(uint8_t byte);

  Encoding encoding_;
  Fault fault_ = Fault::kNone;
  // The line being read.
  uint16_t keys_[kMaxLineKeys] = {};
  uint16_t key_count_ = 0;
  uint16_t char_count_ = 0;
  uint8_t text_[kMaxTextBytes] = {};
  uint16_t text_length_ = 0;
  bool text_cut_ = false;
  Fault line_fault_ = Fault::kNone;  // the first fault found in the line
  char32_t fault_char_ = 0;          // the character or byte it names
  uint16_t line_number_ = 1;
  bool last_was_cr_ = false;
  bool scan_code_next_ = false;
  bool ctrl_z_next_ = false;  // a Ctrl-Z was read: the keys end if its line does
  Utf8Decoder utf8_;
  uint8_t utf8_lead_ = 0;  // the first byte of the character being decoded
  // The line that is handed out: keys_[next_key_] up to ready_count_.
  uint16_t ready_count_ = 0;
  uint16_t next_key_ = 0;
  bool ended_ = false;
};

}  // namespace platform

#endif  // LINDRA_PLATFORM_KEY_STREAM_H_
