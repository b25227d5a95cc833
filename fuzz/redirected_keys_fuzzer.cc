// Fuzzes the keys of a redirected standard input.  The first byte chooses
// how the input arrives: the rest of the bytes in reads of 1 to 16 bytes
// (its value modulo 16, plus 1), with a failing read at the end when its bit
// 4 is set and an interrupted read now and then when bit 5 is.  The same
// bytes also arrive in one read.  Both must give the same keys and end the
// same way: how an input is cut into reads changes nothing.  Every key is a
// character, a key without a character, or Enter; no line gives more
// characters than an answer holds, and the message of a refused line is one
// line of text with no control code.
#include <stdint.h>

#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/hosted/redirected_keys.h"
#include "platform/keys.h"

namespace {

using host::RedirectedKeys;

struct Outcome {
  std::vector<uint16_t> keys;
  RedirectedKeys::Got end = RedirectedKeys::Got::kKey;  // kKey: Enter for ever
  std::string message;
  uint8_t exit_code = 0;
};

Outcome Run(const uint8_t* data, size_t size, size_t piece, bool fail, bool interrupt) {
  size_t next = 0, reads = 0;
  RedirectedKeys keys([&](uint8_t* buffer, size_t room) {
    RedirectedKeys::Read r;
    if (interrupt && reads++ % 3 == 1) {
      r.result = RedirectedKeys::Read::Result::kInterrupted;
      return r;
    }
    if (next == size) {
      if (fail) {
        r.result = RedirectedKeys::Read::Result::kFailed;
        r.error = 5;
        r.reason = "Input/output error";
      }
      return r;
    }
    const size_t n = std::min({piece, room, size - next});
    std::copy_n(data + next, n, buffer);
    next += n;
    r.result = RedirectedKeys::Read::Result::kBytes;
    r.count = n;
    return r;
  });
  Outcome o;
  // After the input every key is Enter: a few more than the bytes suffice.
  int line_chars = 0;
  while (o.keys.size() < size + 4) {
    uint16_t key;
    const RedirectedKeys::Got got = keys.Next(&key);
    if (got == RedirectedKeys::Got::kInterrupted) continue;
    if (got != RedirectedKeys::Got::kKey) {
      o.end = got;
      o.message = keys.Message();
      o.exit_code = keys.ExitCode();
      FUZZ_CHECK(keys.Next(&key) == got, "the keys stay ended");
      break;
    }
    const uint8_t ch = static_cast<uint8_t>(key), scan = static_cast<uint8_t>(key >> 8);
    FUZZ_CHECK(key == kKeyEnter || scan == 0 || ch == 0, "a key of the PC keyboard");
    FUZZ_CHECK(key != kKeyRefused, "no refused key: a refused line ends the keys");
    if (key == kKeyEnter) {
      line_chars = 0;
    } else if (scan == 0 && ch >= kFirstPrintable) {
      FUZZ_CHECK(++line_chars <= kAnswerLength, "a line holds no more than an answer");
    }
    o.keys.push_back(key);
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t how = data[0];
  data++;
  size--;
  const bool fail = (how & 0x10) != 0, interrupt = (how & 0x20) != 0;
  const Outcome pieces = Run(data, size, (how & 0x0F) + 1u, fail, interrupt);
  const Outcome whole = Run(data, size, size + 1, fail, false);
  FUZZ_CHECK(pieces.keys == whole.keys, "the reads' sizes change no key");
  FUZZ_CHECK(pieces.end == whole.end, "the reads' sizes change no end");
  FUZZ_CHECK(pieces.message == whole.message, "the reads' sizes change no message");
  if (whole.end == RedirectedKeys::Got::kRefused) {
    FUZZ_CHECK(whole.exit_code == 1, "a refused line ends with 1");
    for (char c : whole.message) {
      const uint8_t b = static_cast<uint8_t>(c);
      FUZZ_CHECK(b >= 0x20 && b != 0x7F, "the message is one line of text");
    }
  }
  if (whole.end == RedirectedKeys::Got::kFailed) {
    FUZZ_CHECK(fail && whole.exit_code == 5, "a failed read ends with its error number");
  }
  if (!fail) FUZZ_CHECK(whole.end != RedirectedKeys::Got::kFailed, "no failure of its own");
  return 0;
}
