// Fuzzes the decoder of terminal key bytes.  The input is a list of steps,
// each a head byte (its value modulo 8 says which) and what it needs:
//   0-3  the terminal sends the next head / 8 + 1 bytes
//   4    nothing comes for a while (Timeout)
//   5    the terminal answers a cursor-position query: a row byte, a column
//        byte and a byte choosing how the answer is spelled
//   6    a query is sent whose answer never comes
//   7    the program takes the last answer
// Three decoders hear the same stream.  The first is never asked for the
// cursor; the second is asked only where it waits for nothing and always
// gets its answer, so its keys must be exactly those of the first; the third
// also gets queries left unanswered and answers in the middle of sequences.
// Every key of all three must be a key that a PC keyboard has, and an
// awaited answer must never become keys.
#include <stdint.h>

#include <deque>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/keys.h"
#include "platform/posix/key_decoder.h"

namespace {

using Keys = std::deque<uint16_t>;

constexpr uint8_t kEsc = 0x1B;

// Character keys carry no scan code; keys without a character are the
// cursor, editing and function keys.
bool IsPcKey(uint16_t key) {
  const uint8_t scan = static_cast<uint8_t>(key >> 8);
  const uint8_t ch = static_cast<uint8_t>(key & 0xFF);
  // Any character code, 7Fh too: DEL arrives as Backspace, but the house
  // sign, the glyph of 7Fh, types it.
  if (scan == 0) return true;
  if (key == kKeyEnter || key == kKeyBackspace || key == kKeyTab || key == kKeyEsc ||
      key == kKeyRefused) {
    return true;
  }
  if (ch != 0) return false;
  switch (scan) {
    case 0x47:
    case 0x48:
    case 0x49:
    case 0x4B:
    case 0x4D:  // Home Up PgUp Left Right
    case 0x4F:
    case 0x50:
    case 0x51:
    case 0x52:
    case 0x53:  // End Down PgDn Ins Del
    case 0x85:
    case 0x86:  // F11 F12
      return true;
    default:
      // F1-F10; Alt with a letter (three rows of the keyboard), a digit,
      // minus or equals.
      return (scan >= 0x3B && scan <= 0x44) || (scan >= 0x10 && scan <= 0x19) ||
             (scan >= 0x1E && scan <= 0x26) || (scan >= 0x2C && scan <= 0x32) ||
             (scan >= 0x78 && scan <= 0x83);
  }
}

void CheckKeys(const Keys& keys, size_t from) {
  for (size_t i = from; i < keys.size(); i++) FUZZ_CHECK(IsPcKey(keys[i]), "a PC key code");
}

// A byte below 80h other than Esc, arriving between keys, is a key at once.
void FeedChecked(host::KeyDecoder& decoder, uint8_t byte, Keys& keys) {
  const bool between_keys = !decoder.pending() && !decoder.in_paste();
  const size_t before = keys.size();
  decoder.Feed(byte, keys);
  CheckKeys(keys, before);
  if (between_keys && byte < 0x80 && byte != kEsc) {
    const uint16_t want = (byte == 0x7F || byte == 0x08) ? kKeyBackspace
                          : byte == '\r'                 ? kKeyEnter
                          : byte == '\t'                 ? kKeyTab
                                                         : byte;
    FUZZ_CHECK(keys.size() == before + 1 && keys.back() == want, "a plain byte is its key");
  }
}

struct Answer {
  std::string bytes;
  int row, col;  // as the decoder must read them back
};

// CSI row ; col R, with a parameter left out or spelled with a leading zero
// now and then; a parameter left out or 0 counts as 1.
Answer MakeAnswer(uint8_t row, uint8_t col, uint8_t spelling) {
  auto param = [](uint8_t value, bool omit, bool zero) {
    if (omit && value == 0) return std::string();
    return (zero ? "0" : "") + std::to_string(value);
  };
  Answer a;
  a.bytes = "\x1b[" + param(row, spelling & 1, spelling & 2) + ";" +
            param(col, spelling & 4, spelling & 8) + "R";
  a.row = row == 0 ? 1 : row;
  a.col = col == 0 ? 1 : col;
  return a;
}

// An Esc with nothing behind it yet, which a Timeout would make a key.
bool WaitsWithLoneEsc(const host::KeyDecoder& decoder) {
  host::KeyDecoder probe = decoder;
  Keys out;
  probe.Timeout(out);
  return out.size() == 1 && out.front() == kKeyEsc;
}

// Feeds an awaited answer.  Of the sequence that it cuts short, at most a
// lone Esc can become a key, and a character cut short a refused key; the
// answer itself never gives one.
void FeedAnswer(host::KeyDecoder& decoder, const Answer& answer, Keys& keys) {
  if (decoder.in_paste()) return;  // the loose decoder's paste takes it as pasted bytes
  const bool lone_esc = WaitsWithLoneEsc(decoder);
  host::KeyDecoder probe = decoder;
  Keys cut_short;
  probe.Feed(kEsc, cut_short);
  const size_t refused = cut_short.size() == 1 && cut_short.front() == kKeyRefused ? 1 : 0;
  const int awaited = decoder.answers_awaited();
  FUZZ_CHECK(awaited > 0, "the answer is awaited");
  const size_t before = keys.size();
  for (char c : answer.bytes) decoder.Feed(static_cast<uint8_t>(c), keys);
  if (lone_esc) {
    FUZZ_CHECK(keys.size() == before + 1 && keys.back() == kKeyEsc, "a waiting Esc is the Esc key");
  } else {
    FUZZ_CHECK(keys.size() == before + refused, "an awaited answer makes no key");
  }
  FUZZ_CHECK(!decoder.pending(), "the answer is complete");
  FUZZ_CHECK(decoder.answers_awaited() == awaited - 1, "one answer less is awaited");
  int row = 0, col = 0;
  FUZZ_CHECK(decoder.TakePositionAnswer(&row, &col), "the answer is there");
  FUZZ_CHECK(row == answer.row && col == answer.col, "the answer is read right");
  FUZZ_CHECK(!decoder.TakePositionAnswer(&row, &col), "an answer is taken once");
}

struct Decoders {
  host::KeyDecoder plain, asking, loose;
  Keys plain_keys, asking_keys, loose_keys;

  void Send(uint8_t byte) {
    FeedChecked(plain, byte, plain_keys);
    FeedChecked(asking, byte, asking_keys);
    FeedChecked(loose, byte, loose_keys);
  }

  void Timeout() {
    plain.Timeout(plain_keys);
    asking.Timeout(asking_keys);
    loose.Timeout(loose_keys);
    FUZZ_CHECK(!plain.pending() && !asking.pending() && !loose.pending(),
               "Timeout ends a sequence");
    CheckKeys(plain_keys, 0);
    CheckKeys(loose_keys, 0);
  }

  // The asking decoder waits between keys: an unfinished sequence is given
  // its Timeout first, in the plain decoder too, so the two stay alike.
  void Answered(const Answer& answer) {
    // A terminal answers between pastes, never inside one.
    for (host::KeyDecoder* d : {&plain, &asking, &loose}) {
      if (!d->in_paste()) continue;
      for (char c : std::string("\x1b[201~")) Send(static_cast<uint8_t>(c));
      break;
    }
    if (plain.pending() || asking.pending()) {
      plain.Timeout(plain_keys);
      asking.Timeout(asking_keys);
    }
    asking.ExpectPositionAnswer();
    FeedAnswer(asking, answer, asking_keys);
    FUZZ_CHECK(asking.answers_awaited() == 0, "the asking decoder waits for nothing more");
    loose.ExpectPositionAnswer();
    FeedAnswer(loose, answer, loose_keys);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Decoders d;
  size_t i = 0;
  while (i < size) {
    const uint8_t head = data[i++];
    switch (head % 8) {
      case 4:
        d.Timeout();
        break;
      case 5: {
        if (size - i < 3) return 0;
        d.Answered(MakeAnswer(data[i], data[i + 1], data[i + 2]));
        i += 3;
        break;
      }
      case 6:
        d.loose.ExpectPositionAnswer();
        break;
      case 7: {
        int row, col;
        d.loose.TakePositionAnswer(&row, &col);
        break;
      }
      default:
        for (size_t n = head / 8 + 1u; n > 0 && i < size; n--) d.Send(data[i++]);
        break;
    }
  }
  d.Timeout();
  FUZZ_CHECK(d.plain_keys == d.asking_keys, "answered queries leave the keys as they were");
  return 0;
}
