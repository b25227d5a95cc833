/*
 * Turns what the browser reports into the 16-bit keys that the program reads. TranslateKey takes
 * one key event and keeps no state: it turns away Meta first, then tries the name as a single
 * character, as a function key and in the table of names. PasteKeys walks a whole text and puts
 * its keys in a KeyQueue, a ring that Take empties in the same order. Nothing here locks the
 * queue, so Put and Take must not run at the same time.
 */
#include "platform/web/web_keys.h"

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/utf8.h"

namespace web {
namespace {

// The name is measured by length, not by a closing zero, so the length is tested before each byte
// is read. Both must end together: "F1" does not match "F11".
bool NameIs(const uint8_t* name, uint32_t length, const char* text) {
  uint32_t i = 0;
  for (; text[i] != '\0'; i++) {
    if (i >= length || name[i] != static_cast<uint8_t>(text[i])) return false;
  }
  return i == length;
}

// The one character that name is, or -1 when it is no single character
// (a named key such as "Enter", or bytes that are no UTF-8).
int32_t SingleCharacter(const uint8_t* name, uint32_t length) {
  platform::Utf8Decoder decoder;
  for (uint32_t i = 0; i < length; i++) {
    char32_t c;
    switch (decoder.Feed(name[i], &c)) {
      case platform::Utf8Decoder::kMore:
        break;
      case platform::Utf8Decoder::kChar:
        // The first whole character decides: in "ab" it ends at i = 0 while length is 2, so the
        // result is -1.
        return i + 1 == length ? static_cast<int32_t>(c) : -1;
      case platform::Utf8Decoder::kInvalid:
        return -1;
    }
  }
  return -1;
}

struct NamedKey {
  const char* name;
  uint16_t key;
};

constexpr NamedKey kNamedKeys[] = {
    {"Enter", kKeyEnter},
    {"Backspace", kKeyBackspace},
    {"Tab", kKeyTab},
    {"Escape", kKeyEsc},
    {"ArrowUp", ScanKey(kScanUp)},
    {"ArrowDown", ScanKey(kScanDown)},
    {"ArrowLeft", ScanKey(kScanLeft)},
    {"ArrowRight", ScanKey(kScanRight)},
    {"Home", ScanKey(kScanHome)},
    {"End", ScanKey(kScanEnd)},
    {"PageUp", ScanKey(kScanPgUp)},
    {"PageDown", ScanKey(kScanPgDn)},
    {"Insert", ScanKey(kScanIns)},
    {"Delete", ScanKey(kScanDel)},
    {"F11", ScanKey(kScanF11)},
    {"F12", ScanKey(kScanF12)},
};

// F1 to F10.
int FunctionKeyNumber(const uint8_t* name, uint32_t length) {
  if (length < 2 || length > 3 || name[0] != 'F') return 0;
  int n = 0;
  for (uint32_t i = 1; i < length; i++) {
    if (name[i] < '0' || name[i] > '9') return 0;
    n = n * 10 + (name[i] - '0');
  }
  return n >= 1 && n <= 10 ? n : 0;
}

// Alt with a letter, a digit, minus or equals, as the PC keyboard gives it;
// 0 for another key.
uint16_t AltKey(char32_t c) {
  if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
  // The place in kLetterRows is the distance from the scan code of Alt-Q. Zero entries match no
  // key but hold their places, so that the letters after them keep the right codes.
  for (uint8_t i = 0; i < sizeof kLetterRows - 1; i++) {
    if (kLetterRows[i] != '\0' && static_cast<char32_t>(kLetterRows[i]) == c) {
      return ScanKey(static_cast<uint8_t>(kScanAltQ + i));
    }
  }
  if (c >= '1' && c <= '9') return ScanKey(static_cast<uint8_t>(kScanAlt1 + c - '1'));
  if (c == '0') return ScanKey(kScanAlt0);
  if (c == '-') return ScanKey(kScanAltMinus);
  if (c == '=') return ScanKey(kScanAltEquals);
  return 0;
}

KeyEvent Taken(uint16_t key) {
  KeyEvent e;
  e.taken = true;
  e.key = key;
  return e;
}

}  // namespace

bool KeyQueue::Put(uint16_t key) {
  if (count_ == kCapacity) return false;
  // The sum may pass the end of the array: with first_ at 8190 and three keys waiting, the next
  // one goes to slot 1.
  keys_[(first_ + count_) % kCapacity] = key;
  count_++;
  return true;
}

bool KeyQueue::Take(uint16_t* key) {
  if (count_ == 0) return false;
  *key = keys_[first_];
  first_ = (first_ + 1) % kCapacity;
  count_--;
  return true;
}

KeyEvent TranslateKey(const uint8_t* name, uint32_t length, uint32_t modifiers) {
  if (modifiers & kMeta) return KeyEvent();
  const bool ctrl = (modifiers & kCtrl) != 0;
  const bool alt = (modifiers & kAlt) != 0;
  const int32_t c = SingleCharacter(name, length);
  if (c >= 0) {
    if (ctrl && alt) return KeyEvent();  // AltGr on some keyboards gives its character alone
    if (ctrl) {
      char32_t letter = static_cast<char32_t>(c);
      if (letter >= 'a' && letter <= 'z') letter = letter - 'a' + 'A';
      // Only '@' to '_' (64 to 95) have a control code, 0 to 31 after the subtraction below:
      // Ctrl-D is 68 - 64 = 4.
      if (letter < '@' || letter > '_') return KeyEvent();
      if (letter == 'V') return KeyEvent();  // the page's paste, which comes as one act
      if (letter == 'C') {
        // taken stays false here, so a caller has to look at is_break as well.
        KeyEvent e;
        e.is_break = true;
        return e;
      }
      return Taken(static_cast<uint16_t>(letter - '@'));
    }
    if (alt) {
      const uint16_t key = AltKey(static_cast<char32_t>(c));
      return key != 0 ? Taken(key) : KeyEvent();
    }
    const int byte = platform::Cp437FromTyped(static_cast<char32_t>(c));
    if (byte < 0) return Taken(kKeyRefused);
    return Taken(static_cast<uint16_t>(byte));
  }
  if (ctrl || alt) return KeyEvent();
  if (const int f = FunctionKeyNumber(name, length)) {
    return Taken(ScanKey(static_cast<uint8_t>(kScanF1 + f - 1)));
  }
  const bool shift = (modifiers & kShift) != 0;
  // Must come before the table, whose Insert entry would match with or without Shift.
  if (shift && NameIs(name, length, "Insert")) return KeyEvent();  // the page's paste too
  for (const NamedKey& k : kNamedKeys) {
    if (NameIs(name, length, k.name)) return Taken(k.key);
  }
  return KeyEvent();
}

void PasteKeys(const uint8_t* text, uint32_t length, KeyQueue& keys) {
  // Read twice: once to judge the paste, then to hand out its keys.
  for (int pass = 0; pass < 2; pass++) {
    platform::Utf8Decoder decoder;
    uint32_t line_chars = 0;
    uint32_t key_count = 0;
    bool refused = false;
    bool after_cr = false;
    auto add = [&](uint16_t key) {
      key_count++;
      // The first pass only counts, so a refusal found in it leaves no character of the paste in
      // the queue.
      if (pass == 1) keys.Put(key);
    };
    for (uint32_t i = 0; i < length && !refused; i++) {
      const uint8_t b = text[i];
      // While a character is unfinished, even an ASCII byte goes to the decoder, which judges it
      // as part of that character.
      if (b >= 0x80 || decoder.pending()) {
        char32_t c;
        const auto result = decoder.Feed(b, &c);
        if (result == platform::Utf8Decoder::kMore) continue;
        if (result == platform::Utf8Decoder::kInvalid) {
          refused = true;
          break;
        }
        const int byte = platform::Cp437FromTyped(c);
        if (byte < kFirstPrintable) {
          refused = true;
          break;
        }
        if (++line_chars > kAnswerLength) refused = true;
        add(static_cast<uint16_t>(byte));
        // Without this, the LF in the sequence CR, é, LF would pass for the second half of a CR LF
        // and be lost.
        after_cr = false;
        continue;
      }
      const bool cr_before = after_cr;
      // Set anew at each ASCII byte that gets here, so CR LF LF gives two Enters: only the LF
      // right after the CR is skipped.
      after_cr = b == '\r';
      if (b == '\n' && cr_before) continue;  // CR LF is one line end
      if (b == '\r' || b == '\n') {
        add(kKeyEnter);
        line_chars = 0;
        continue;
      }
      if (b < kFirstPrintable || b == 0x7F) {
        refused = true;
        break;
      }
      if (++line_chars > kAnswerLength) refused = true;
      add(b);
    }
    if (decoder.pending()) refused = true;  // a character cut short at the end
    if (key_count > keys.room()) refused = true;
    if (refused) {
      keys.Put(kKeyRefused);
      return;
    }
  }
}

}  // namespace web
