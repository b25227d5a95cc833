#include "platform/posix/key_decoder.h"

#include "platform/keys.h"

namespace host {
namespace {

constexpr uint8_t kEscByte = kCharEsc;
// Parameters are only compared with small numbers; the cap keeps a long run
// of digits from overflowing.
constexpr int kMaxParamValue = 9999;
constexpr int kMaxParams = 4;
// CSI 200~ opens a bracketed paste.
constexpr int kPasteStart = 200;

constexpr uint16_t kUp = ScanKey(kScanUp), kDown = ScanKey(kScanDown);
constexpr uint16_t kLeft = ScanKey(kScanLeft), kRight = ScanKey(kScanRight);
constexpr uint16_t kHome = ScanKey(kScanHome), kEnd = ScanKey(kScanEnd);
constexpr uint16_t kPgUp = ScanKey(kScanPgUp), kPgDn = ScanKey(kScanPgDn);
constexpr uint16_t kIns = ScanKey(kScanIns), kDel = ScanKey(kScanDel);
constexpr uint16_t kF1 = ScanKey(kScanF1), kF6 = ScanKey(kScanF6);
constexpr uint16_t kF11 = ScanKey(kScanF11), kF12 = ScanKey(kScanF12);

constexpr uint16_t Scan(int offset) { return static_cast<uint16_t>(offset << 8); }

// The key of a byte that arrives on its own.  Terminals send 7Fh or 08h for
// the Backspace key, depending on their settings.
uint16_t PlainKey(uint8_t byte) {
  switch (byte) {
    case 0x7F:
    case kCharBackspace:
      return kKeyBackspace;
    case kCharEnter:
      return kKeyEnter;
    case kCharTab:
      return kKeyTab;
    default:
      return byte;
  }
}

// The keys named by a final letter: SS3 x, CSI x and CSI 1;m x.
uint16_t LetterKey(uint8_t final_byte) {
  switch (final_byte) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<uint16_t>(kF1 + Scan(final_byte - 'P'));
    default:
      return 0;
  }
}

// The keys of CSI n ~.
uint16_t TildeKey(int n) {
  if (n >= 11 && n <= 15) return static_cast<uint16_t>(kF1 + Scan(n - 11));
  if (n >= 17 && n <= 21) return static_cast<uint16_t>(kF6 + Scan(n - 17));
  switch (n) {
    case 1:
    case 7:
      return kHome;
    case 2:
      return kIns;
    case 3:
      return kDel;
    case 4:
    case 8:
      return kEnd;
    case 5:
      return kPgUp;
    case 6:
      return kPgDn;
    case 23:
      return kF11;
    case 24:
      return kF12;
    default:
      return 0;
  }
}

// The key of Alt with a printable key: the scan code of Alt and a letter,
// digit, minus or equals, as the PC keyboard gives it (Alt and Shift with a
// letter too); 0 for the rest, which give no key here.
uint16_t AltKey(uint8_t byte) {
  if (byte >= 'A' && byte <= 'Z') byte = static_cast<uint8_t>(byte - 'A' + 'a');
  if (byte >= 'a' && byte <= 'z') {
    for (int i = 0; i < static_cast<int>(sizeof kLetterRows) - 1; i++) {
      if (kLetterRows[i] == byte) return ScanKey(static_cast<uint8_t>(kScanAltQ + i));
    }
  }
  if (byte >= '1' && byte <= '9') return ScanKey(static_cast<uint8_t>(kScanAlt1 + byte - '1'));
  switch (byte) {
    case '0':
      return ScanKey(kScanAlt0);
    case '-':
      return ScanKey(kScanAltMinus);
    case '=':
      return ScanKey(kScanAltEquals);
    default:
      return 0;
  }
}

bool IsDigit(uint8_t byte) { return byte >= '0' && byte <= '9'; }
bool IsFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

void KeyDecoder::PushChar(char32_t c, std::deque<uint16_t>& keys) {
  const int byte = platform::Cp437FromTyped(c);
  if (byte >= 0) {
    keys.push_back(static_cast<uint16_t>(byte));
  } else {
    keys.push_back(kKeyRefused);
  }
}

void KeyDecoder::Feed(uint8_t byte, std::deque<uint16_t>& keys) {
  bool taken = true;
  switch (state_) {
    case kGround:
      FeedGround(byte, keys);
      return;
    case kEsc:
      taken = FeedEsc(byte, keys);
      break;
    case kCsi:
      taken = FeedCsi(byte, keys);
      break;
    case kSs3:
      taken = FeedSs3(byte, keys);
      break;
    case kUtf8:
      taken = FeedUtf8(byte, keys);
      break;
    case kPaste:
      if (paste_.Feed(byte)) {
        paste_.Finish(keys);
        state_ = kGround;
      }
      return;
  }
  if (!taken) {
    state_ = kGround;
    FeedGround(byte, keys);
  }
}

bool KeyDecoder::pending() const { return state_ != kGround && state_ != kPaste; }

bool KeyDecoder::opening_paste() const {
  if (state_ != kCsi || private_marker_ || intermediate_ || bracket_ || param_count_ != 1) {
    return false;
  }
  const int opening[] = {0, 2, 20, kPasteStart};
  return digits_ >= 1 && digits_ <= 3 && params_[0] == opening[digits_];
}

void KeyDecoder::Timeout(std::deque<uint16_t>& keys) {
  if (state_ == kEsc) keys.push_back(kKeyEsc);
  if (state_ == kPaste) return;                      // a paste waits for its end, however long
  if (state_ == kUtf8) keys.push_back(kKeyRefused);  // an unfinished character
  state_ = kGround;
  alt_ = false;
  utf8_.Reset();
}

bool KeyDecoder::TakePositionAnswer(int* row, int* col) {
  if (!have_answer_) return false;
  have_answer_ = false;
  *row = answer_row_;
  *col = answer_col_;
  return true;
}

void KeyDecoder::FeedGround(uint8_t byte, std::deque<uint16_t>& keys) {
  if (byte == kEscByte) {
    state_ = kEsc;
    return;
  }
  if (byte < 0x80) {
    keys.push_back(PlainKey(byte));
    return;
  }
  char32_t c;
  switch (utf8_.Feed(byte, &c)) {
    case platform::Utf8Decoder::kMore:
      state_ = kUtf8;
      break;
    case platform::Utf8Decoder::kChar:
      PushChar(c, keys);
      break;
    case platform::Utf8Decoder::kInvalid:
      keys.push_back(kKeyRefused);  // a stray continuation byte, or one that begins no character
      break;
  }
}

bool KeyDecoder::FeedEsc(uint8_t byte, std::deque<uint16_t>& keys) {
  if (byte == '[') {
    StartSequence(kCsi);
    return true;
  }
  if (byte == 'O') {
    StartSequence(kSs3);
    return true;
  }
  // Esc and at once a printable key is what a terminal sends for Alt with
  // that key: the PC's key without a character, which the line editor
  // ignores, not an Esc that would erase the line.  An Esc typed on its own
  // came alone (Timeout makes it the key).
  if (byte >= 0x20 && byte < 0x7F) {
    state_ = kGround;
    const uint16_t key = AltKey(byte);
    if (key != 0) keys.push_back(key);
    return true;
  }
  // Alt with a character beyond ASCII (Esc and its UTF-8 bytes at once) is
  // the Alt key too; the PC has none with a character there, so it gives no
  // key once the character is whole.
  char32_t c;
  if (byte >= 0x80 && utf8_.Feed(byte, &c) == platform::Utf8Decoder::kMore) {
    state_ = kUtf8;
    alt_ = true;
    return true;
  }
  utf8_.Reset();
  keys.push_back(kKeyEsc);
  return false;
}

bool KeyDecoder::FeedCsi(uint8_t byte, std::deque<uint16_t>& keys) {
  if (bracket_) {
    if (byte < 0x20 || byte >= 0x7F) return false;
    if (byte >= 'A' && byte <= 'E') keys.push_back(static_cast<uint16_t>(kF1 + Scan(byte - 'A')));
    state_ = kGround;
    return true;
  }
  if (IsDigit(byte)) {
    AddDigit(byte);
  } else if (byte == ';' || byte == ':') {
    if (param_count_ == 0) param_count_ = 1;
    if (param_count_ <= kMaxParams) param_count_++;
  } else if (byte >= 0x3C && byte <= 0x3F) {
    private_marker_ = true;
  } else if (byte >= 0x20 && byte <= 0x2F) {
    intermediate_ = true;
  } else if (byte == '[' && param_count_ == 0 && !private_marker_ && !intermediate_) {
    bracket_ = true;
  } else if (IsFinal(byte)) {
    state_ = kGround;
    FinishCsi(byte, keys);
  } else {
    return false;  // a control byte cuts the sequence short
  }
  return true;
}

bool KeyDecoder::FeedSs3(uint8_t byte, std::deque<uint16_t>& keys) {
  // Some terminals put a modifier between SS3 and the letter; it is ignored.
  if (IsDigit(byte) || byte == ';') return true;
  if (!IsFinal(byte)) return false;
  state_ = kGround;
  const uint16_t key = LetterKey(byte);
  if (key != 0) keys.push_back(key);
  return true;
}

bool KeyDecoder::FeedUtf8(uint8_t byte, std::deque<uint16_t>& keys) {
  char32_t c;
  switch (utf8_.Feed(byte, &c)) {
    case platform::Utf8Decoder::kMore:
      return true;
    case platform::Utf8Decoder::kChar:
      state_ = kGround;
      if (!alt_) PushChar(c, keys);
      alt_ = false;
      return true;
    case platform::Utf8Decoder::kInvalid:
      break;
  }
  // The unfinished character is refused; a byte that can begin a key of its
  // own is fed again.
  keys.push_back(kKeyRefused);
  state_ = kGround;
  alt_ = false;
  return IsContinuation(byte);
}

void KeyDecoder::StartSequence(State state) {
  state_ = state;
  for (int& param : params_) param = 0;
  param_count_ = 0;
  digits_ = 0;
  private_marker_ = false;
  intermediate_ = false;
  bracket_ = false;
}

void KeyDecoder::AddDigit(uint8_t digit) {
  if (param_count_ == 0) param_count_ = 1;
  if (param_count_ == 1) digits_++;
  if (param_count_ > kMaxParams) return;
  int& param = params_[param_count_ - 1];
  param = param * 10 + (digit - '0');
  if (param > kMaxParamValue) param = kMaxParamValue;
}

void KeyDecoder::FinishCsi(uint8_t final_byte, std::deque<uint16_t>& keys) {
  // Reports with a private marker or an intermediate byte were never asked for.
  if (private_marker_ || intermediate_) return;
  if (final_byte == 'R' && answers_awaited_ > 0 && param_count_ == 2) {
    // An omitted parameter counts as 1.
    answer_row_ = params_[0] > 0 ? params_[0] : 1;
    answer_col_ = params_[1] > 0 ? params_[1] : 1;
    have_answer_ = true;
    answers_awaited_--;
    return;
  }
  if (final_byte == '~' && params_[0] == kPasteStart && param_count_ == 1) {
    state_ = kPaste;
    return;
  }
  uint16_t key = 0;
  if (final_byte == '~') {
    key = TildeKey(params_[0]);
  } else if (params_[0] <= 1) {
    // A letter key carries 1 or nothing before its modifier (CSI 1;5A is
    // Ctrl-Up); anything else there is no key, such as a position answer
    // that nobody awaits.
    key = LetterKey(final_byte);
  }
  if (key != 0) keys.push_back(key);
}

}  // namespace host
