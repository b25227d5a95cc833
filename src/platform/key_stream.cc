#include "platform/key_stream.h"

#include "platform/cp437.h"
#include "platform/shown_name.h"

namespace platform {
namespace {

constexpr uint8_t kCr = kCharEnter, kLf = 0x0A, kCtrlZ = kCharCtrlZ;

// U+0080 to U+009F: control characters too (CSI, NEL, ...), which a
// terminal may act on when a message shows them.
bool IsC1Control(char32_t c) { return c >= 0x80 && c <= 0x9F; }

// Characters that show nothing of their own where a message prints them:
// format characters (a byte order mark, zero-width spaces and joiners,
// direction marks), combining marks, which join the quote before them,
// separators that end the line, variation selectors, tags and the private
// use areas.  The reason of a refusal names such a character by its code
// point.
bool IsInvisible(char32_t c) {
  return c == 0xAD || (c >= 0x300 && c <= 0x36F) || c == 0x61C || c == 0x180E ||
         (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
         (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
         (c >= 0x205F && c <= 0x206F) || (c >= 0x20D0 && c <= 0x20FF) || c == 0x3000 ||
         (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xFE20 && c <= 0xFE2F) || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFB) ||
         (c >= 0xE0000 && c <= 0xE0FFF) || c >= 0xF0000;
}

// The line editor drops every control code below 20h that is no editing
// key (7Fh it keeps as a character), so a line that holds one would not be
// the line as it came.
bool IsDroppedControlCode(uint8_t b) { return b < kFirstPrintable && !IsEditingControl(b); }

}  // namespace

// The bytes of a message, cut at its end.
class KeyStream::Writer {
 public:
  Writer(char* out, uint16_t size) : out_(out), size_(size) {}
  ~Writer() {
    if (size_ > 0) out_[length_] = '\0';
  }
  void Byte(uint8_t b) {
    if (length_ + 1 < size_) out_[length_++] = static_cast<char>(b);
  }
  void Text(const char* s) {
    while (*s != '\0') Byte(static_cast<uint8_t>(*s++));
  }
  void Number(uint16_t n) {
    char digits[6];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n = static_cast<uint16_t>(n / 10);
    } while (n > 0);
    while (count > 0) Byte(static_cast<uint8_t>(digits[--count]));
  }
  // 2 hex digits, as in "0Dh" and "\x0D".
  void Hex(uint8_t b) {
    const char* digits = "0123456789ABCDEF";
    Byte(static_cast<uint8_t>(digits[b >> 4]));
    Byte(static_cast<uint8_t>(digits[b & 0x0F]));
  }
  // U+ and 4 to 6 hex digits, as "U+FEFF".
  void CodePoint(char32_t c) {
    Text("U+");
    if (c > 0xFFFFF) {
      Hex(static_cast<uint8_t>(c >> 16));
    } else if (c > 0xFFFF) {
      Nibble(static_cast<uint8_t>(c >> 16));
    }
    Hex(static_cast<uint8_t>(c >> 8));
    Hex(static_cast<uint8_t>(c));
  }
  void Nibble(uint8_t b) { Byte(static_cast<uint8_t>("0123456789ABCDEF"[b & 0x0F])); }
  void Escaped(uint8_t b) {
    Text("\\x");
    Hex(b);
  }
  void Character(char32_t c) {
    uint8_t bytes[kMaxUtf8Bytes];
    const int n = EncodeUtf8(c, bytes);
    for (int i = 0; i < n; i++) Byte(bytes[i]);
  }
  // A control character as its escaped UTF-8 bytes, as "\xC2\x9B".
  void EscapedCharacter(char32_t c) {
    uint8_t bytes[kMaxUtf8Bytes];
    const int n = EncodeUtf8(c, bytes);
    for (int i = 0; i < n; i++) Escaped(bytes[i]);
  }
  uint16_t length() const { return length_; }

 private:
  char* out_;
  uint16_t size_;
  uint16_t length_ = 0;
};

namespace {

// The line's text in quotes, shown as every message shows a name, so that
// the message stays one line of text.
void QuotedText(KeyStream::Writer& w, const uint8_t* text, uint16_t length, bool utf8, bool cut) {
  w.Byte('"');
  ShowName(
      text, length, utf8 ? NameText::kUtf8 : NameText::kCp437,
      [](void* writer, uint8_t b) { static_cast<KeyStream::Writer*>(writer)->Byte(b); }, &w);
  if (cut) w.Text("...");
  w.Byte('"');
}

}  // namespace

bool KeyStream::Take(uint16_t* key) {
  if (fault_ != Fault::kNone) return false;
  if (next_key_ < ready_count_) {
    *key = keys_[next_key_++];
    return true;
  }
  if (ended_) {
    *key = kKeyEnter;
    return true;
  }
  return false;
}

bool KeyStream::Feed(uint8_t byte) {
  if (fault_ != Fault::kNone || ended_) return false;
  if (next_key_ == ready_count_) next_key_ = ready_count_ = 0;  // the last line is out
  if (scan_code_next_) {
    scan_code_next_ = false;
    KeepText(byte);
    return AddKey(static_cast<uint16_t>(byte << 8));
  }
  if (ctrl_z_next_) {
    // A Ctrl-Z as the last byte of its line ends the keys, as it ends a DOS
    // text file; one with more of its line behind it is no editing key.
    ctrl_z_next_ = false;
    if (byte == kCr || byte == kLf) {
      const bool sound = EndLine(true);
      ended_ = true;
      return sound;
    }
    if (line_fault_ == Fault::kNone) {
      line_fault_ = Fault::kNotEditingKey;
      fault_char_ = kCtrlZ;
    }
  }
  const bool after_cr = last_was_cr_;
  last_was_cr_ = byte == kCr;
  if (byte == kLf && after_cr) return true;  // CR LF is one line end
  if (byte == kCr || byte == kLf) {
    if (utf8_.pending()) {
      utf8_.Reset();
      if (line_fault_ == Fault::kNone) {
        line_fault_ = Fault::kNotUtf8;
        fault_char_ = utf8_lead_;
      }
    }
    return EndLine(true);
  }
  KeepText(byte);
  if (text_cut_ && line_fault_ != Fault::kNone) return Refuse(line_fault_);
  if (line_fault_ != Fault::kNone) return true;  // the rest of the line, for the message
  if (encoding_ == Encoding::kUtf8 && (byte >= 0x80 || utf8_.pending())) return FeedUtf8(byte);
  if (byte == 0x00) {
    scan_code_next_ = true;
    return true;
  }
  if (byte == kCtrlZ) {
    ctrl_z_next_ = true;
    return true;
  }
  if (IsDroppedControlCode(byte)) {
    line_fault_ = Fault::kNotEditingKey;
    fault_char_ = byte;
    return true;
  }
  return AddKey(byte);
}

bool KeyStream::End() {
  if (fault_ != Fault::kNone) return false;
  if (ended_) return true;
  if (next_key_ == ready_count_) next_key_ = ready_count_ = 0;
  ended_ = true;
  scan_code_next_ = false;  // a 00h as the last byte gives nothing
  ctrl_z_next_ = false;     // a Ctrl-Z as the last byte ends the keys anyway
  if (utf8_.pending() && line_fault_ == Fault::kNone) {
    line_fault_ = Fault::kNotUtf8;
    fault_char_ = utf8_lead_;
  }
  utf8_.Reset();
  if (key_count_ == 0 && text_length_ == 0 && line_fault_ == Fault::kNone) return true;
  return EndLine(false);
}

bool KeyStream::FeedUtf8(uint8_t byte) {
  const bool was_pending = utf8_.pending();
  if (!was_pending) utf8_lead_ = byte;
  char32_t c;
  switch (utf8_.Feed(byte, &c)) {
    case Utf8Decoder::kMore:
      return true;
    case Utf8Decoder::kChar:
      return AddCharacter(c);
    case Utf8Decoder::kInvalid:
      break;
  }
  line_fault_ = Fault::kNotUtf8;
  fault_char_ = was_pending ? utf8_lead_ : byte;
  return true;
}

bool KeyStream::AddCharacter(char32_t c) {
  Cp437Refusal why;
  const int byte = Cp437FromTyped(c, &why);
  if (byte >= 0) return AddKey(static_cast<uint16_t>(byte));
  line_fault_ = why == Cp437Refusal::kControlGlyph ? Fault::kControlGlyph : Fault::kNoCp437Form;
  fault_char_ = c;
  return true;
}

bool KeyStream::AddKey(uint16_t key) {
  // A key with a character that the line editor keeps: not a control code,
  // not a key without a character.
  const uint8_t ch = static_cast<uint8_t>(key);
  if (ch >= 0x20) char_count_++;
  if (char_count_ > kAnswerLength || key_count_ + 1 >= kMaxLineKeys) return Refuse(Fault::kTooLong);
  keys_[key_count_++] = key;
  return true;
}

bool KeyStream::EndLine(bool with_enter) {
  if (line_fault_ != Fault::kNone) return Refuse(line_fault_);
  if (with_enter) keys_[key_count_++] = kKeyEnter;  // room is kept for it
  ready_count_ = key_count_;
  next_key_ = 0;
  key_count_ = 0;
  char_count_ = 0;
  text_length_ = 0;
  text_cut_ = false;
  if (with_enter) line_number_++;
  return true;
}

bool KeyStream::Refuse(Fault fault) {
  fault_ = fault;
  return false;
}

void KeyStream::KeepText(uint8_t byte) {
  if (text_length_ < kMaxTextBytes) {
    text_[text_length_++] = byte;
  } else {
    text_cut_ = true;
  }
}

uint16_t KeyStream::Describe(char* out, uint16_t size) const {
  Writer w(out, size);
  w.Text("keys, line ");
  w.Number(line_number_);
  w.Text(": ");
  if (fault_ == Fault::kTooLong) {
    w.Text("longer than the ");
    w.Number(kAnswerLength);
    w.Text(" characters a line holds");
  } else {
    DescribeCharacter(w);
  }
  w.Text("; no file was written");
  return w.length();
}

void KeyStream::DescribeCharacter(Writer& w) const {
  QuotedText(w, text_, text_length_, encoding_ == Encoding::kUtf8, text_cut_);
  w.Text(": ");
  switch (fault_) {
    case Fault::kNoCp437Form:
      if (IsC1Control(fault_char_)) {
        w.EscapedCharacter(fault_char_);
        w.Text(" has no code page 437 form");
        break;
      }
      if (IsInvisible(fault_char_)) {
        w.CodePoint(fault_char_);
        w.Text(" has no code page 437 form");
        break;
      }
      w.Byte('\'');
      w.Character(fault_char_);
      w.Text("' has no code page 437 form");
      break;
    case Fault::kControlGlyph:
      w.Byte('\'');
      w.Character(fault_char_);
      w.Text("' is the glyph of the control code ");
      w.Hex(static_cast<uint8_t>(Cp437FromUnicode(fault_char_)));
      w.Text("h, not a character");
      break;
    case Fault::kNotEditingKey:
      w.Escaped(static_cast<uint8_t>(fault_char_));
      w.Text(" is a control code, not an editing key");
      break;
    case Fault::kNotUtf8:
      w.Escaped(static_cast<uint8_t>(fault_char_));
      w.Text(" is not UTF-8");
      break;
    case Fault::kNone:
    case Fault::kTooLong:
      break;
  }
}

}  // namespace platform
