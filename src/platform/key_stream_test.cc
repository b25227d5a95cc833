#include "platform/key_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using Encoding = KeyStream::Encoding;
using Fault = KeyStream::Fault;

constexpr uint16_t kEnter = kKeyEnter;

// What a host does: takes every key there is, feeds the next byte when
// there is none, and ends the input after the last byte.  The keys come with
// two Enters of the input's end; a refused line stops it.
struct Result {
  std::vector<uint16_t> keys;
  Fault fault = Fault::kNone;
  // Stays empty unless a line was refused.
  std::string message;
};

Result StreamKeys(Encoding encoding, const std::string& bytes) {
  KeyStream stream(encoding);
  Result result;
  size_t next = 0;
  int enters_after_end = 0;
  while (enters_after_end < 2) {
    uint16_t key;
    if (stream.Take(&key)) {
      result.keys.push_back(key);
      // next passes bytes.size() only once End has been called, so the Enters of the input's own
      // lines are not counted.
      if (next > bytes.size() && key == kEnter) enters_after_end++;
      continue;
    }
    const bool sound =
        next < bytes.size() ? stream.Feed(static_cast<uint8_t>(bytes[next])) : stream.End();
    next++;
    if (!sound) {
      result.fault = stream.fault();
      char message[300];
      stream.Describe(message, sizeof message);
      result.message = message;
      break;
    }
  }
  return result;
}

// These two Enters come from Take after the end of the input, not from a byte.
std::vector<uint16_t> WithEnd(std::vector<uint16_t> keys) {
  keys.push_back(kEnter);
  keys.push_back(kEnter);
  return keys;
}

struct Case {
  const char* name;
  // A std::string built with its length, where needed, so that a case can hold 00h.
  std::string bytes;
  std::vector<uint16_t> keys;
};

// What both encodings agree on: line ends, 00h and its scan code, control
// codes and ASCII.
TEST(KeyStreamTest, LinesAndKeysAlikeInBothEncodings) {
  // A CR ends its line at once and an LF right behind it is skipped, so CR CR LF gives two Enters.
  // A scan code is taken before line ends are looked at: in 00h 0Dh 0Ah the 0Dh becomes the key
  // 0D00h and is not remembered as a CR, so the LF still gives its Enter. An unfinished last line,
  // like the d of the first case, gets no Enter of its own.
  const Case cases[] = {
      {"each line end is one Enter", "a\r\nb\rc\nd", {'a', kEnter, 'b', kEnter, 'c', kEnter, 'd'}},
      {"LF CR is two line ends", "\n\r", {kEnter, kEnter}},
      {"CR CR LF is two line ends", "\r\r\n", {kEnter, kEnter}},
      {"empty lines count", "\r\n\r\n", {kEnter, kEnter}},
      {"00h takes the next byte as a scan code", std::string("x\0\x4By", 4), {'x', 0x4B00, 'y'}},
      {"a scan code of 0Dh is no Enter", std::string("\0\r\n", 3), {0x0D00, kEnter}},
      {"a scan code of 00h", std::string("\0\0z", 3), {0x0000, 'z'}},
      {"a scan code between CR and LF keeps them apart",
       std::string("\r\0\x48\n", 4),
       {kEnter, 0x4800, kEnter}},
      {"a 00h as the last byte gives nothing", std::string("a\0", 2), {'a'}},
      {"editing keys are keys as they are",
       "\x01\x04\x06\x08\x13\x1B\x7f",
       {0x01, 0x04, 0x06, 0x08, 0x13, 0x1B, 0x7F}},
      {"no escape sequences", "\x1b[A", {0x1B, '[', 'A'}},
  };
  // No byte of the table is above 7Fh, so both encodings must give the same keys.
  for (Encoding encoding : {Encoding::kCp437, Encoding::kUtf8}) {
    for (const Case& c : cases) {
      const Result result = StreamKeys(encoding, c.bytes);
      EXPECT_EQ(result.keys, WithEnd(c.keys)) << c.name;
      EXPECT_EQ(result.fault, Fault::kNone) << c.name;
    }
  }
}

// As in a DOS text file, a Ctrl-Z at the end of its line ends the input:
// its line is the last, and nothing behind it is read.
TEST(KeyStreamTest, CtrlZAtTheEndOfALineEndsTheInput) {
  // The line behind the first Ctrl-Z would add keys in code page 437 and be refused as UTF-8 for
  // its euro sign, so the case shows that it is not read. A Ctrl-Z followed by a line end still
  // gives that line's Enter, even on a line of its own; one that is the very last byte gives none.
  const Case cases[] = {
      {"before the line end", "ab\x1a\r\nc\xe2\x82\xac\n", {'a', 'b', kEnter}},
      {"before the input's end", "ab\x1a", {'a', 'b'}},
      {"on a line of its own", "ab\n\x1a\n", {'a', 'b', kEnter, kEnter}},
      {"a scan code of 1Ah is a key",
       std::string("a\0\x1a"
                   "b",
                   4),
       {'a', 0x1A00, 'b'}},
  };
  for (Encoding encoding : {Encoding::kCp437, Encoding::kUtf8}) {
    for (const Case& c : cases) {
      // Fed only while no key is ready, as a host does, up to two Enters of
      // the end.
      KeyStream stream(encoding);
      std::vector<uint16_t> keys;
      size_t next = 0;
      // Bounded by the number of keys, because StreamKeys would not stop here: after a Ctrl-Z line
      // the stream gives Enter for ever, so no more bytes are fed and next does not pass the end.
      while (keys.size() < c.keys.size() + 2) {
        uint16_t key;
        if (stream.Take(&key)) {
          keys.push_back(key);
          continue;
        }
        const bool sound =
            next < c.bytes.size() ? stream.Feed(static_cast<uint8_t>(c.bytes[next])) : stream.End();
        next++;
        ASSERT_TRUE(sound) << c.name;
      }
      EXPECT_EQ(keys, WithEnd(c.keys)) << c.name;
    }
  }
}

TEST(KeyStreamTest, Cp437BytesAreKeysAsTheyAre) {
  EXPECT_EQ(StreamKeys(Encoding::kCp437, "\xFA\xE9\x80\xFF").keys,
            WithEnd({0xFA, 0xE9, 0x80, 0xFF}));
}

TEST(KeyStreamTest, Utf8CharactersBecomeTheirByte) {
  // C3h A9h decodes to U+00E9, which is 82h in code page 437: one key, however many bytes the
  // character took. In the last case that character stands between CR and LF, so the LF ends a
  // second line.
  const Case cases[] = {
      {"accents and box drawing",
       "\xc3\xa9\xc3\x9f\xe2\x96\x91\xe2\x94\x80",
       {0x82, 0xE1, 0xB0, 0xC4}},
      {"no-break space", "\xc2\xa0", {0xFF}},
      {"character between CR and LF", "\r\xc3\xa9\n", {kEnter, 0x82, kEnter}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StreamKeys(Encoding::kUtf8, c.bytes).keys, WithEnd(c.keys)) << c.name;
}

// Nothing of a refused line is handed out: the keys before it are, then the
// stream stops at the line, and the message names its line and its cause.
TEST(KeyStreamTest, RefusesALineThatCannotBeTypedAsItStands) {
  struct RefusalCase {
    const char* name;
    std::string bytes;
    std::vector<uint16_t> keys;
    Fault fault;
    std::string message;
  };
  const std::string a126(126, 'a');
  const RefusalCase cases[] = {
      {"no code page 437 form",
       "in.txt\nreport\xe2\x82\xac.txt\nmore\n",
       {'i', 'n', '.', 't', 'x', 't', kEnter},
       Fault::kNoCp437Form,
       "keys, line 2: \"report\xe2\x82\xac.txt\": '\xe2\x82\xac' has no code page 437 form"},
      {"glyph of Enter",
       "song\xe2\x99\xaa.txt\n",
       {},
       Fault::kControlGlyph,
       "keys, line 1: \"song\xe2\x99\xaa.txt\": '\xe2\x99\xaa' is the glyph of the control code "
       "0Dh, not a character"},
      {"glyph of Esc, unfinished last line",
       "ab\xe2\x86\x90"
       "cd.txt",
       {},
       Fault::kControlGlyph,
       "keys, line 1: \"ab\xe2\x86\x90"
       "cd.txt\": '\xe2\x86\x90' is the glyph of the control "
       "code 1Bh, not a character"},
      {"look-alike",
       "\xce\xb2\n",
       {},
       Fault::kNoCp437Form,
       "keys, line 1: \"\xce\xb2\": '\xce\xb2' has no code page 437 form"},
      {"Latin-1",
       "x\nnew\xe9.txt\n",
       {'x', kEnter},
       Fault::kNotUtf8,
       "keys, line 2: \"new\\xE9.txt\": \\xE9 is not UTF-8"},
      {"cut by a line end",
       "a\xc3\nb\n",
       {},
       Fault::kNotUtf8,
       "keys, line 1: \"a\\xC3\": \\xC3 is not UTF-8"},
      {"cut by the input's end",
       "a\xe2\x94",
       {},
       Fault::kNotUtf8,
       "keys, line 1: \"a\\xE2\\x94\": \\xE2 is not UTF-8"},
      {"stray continuation byte",
       "\x80z\n",
       {},
       Fault::kNotUtf8,
       "keys, line 1: \"\\x80z\": \\x80 is not UTF-8"},
      {"control codes escaped in the text",
       "\x01\xe2\x82\xac\x1b\n",
       {},
       Fault::kNoCp437Form,
       "keys, line 1: \"\\x01\xe2\x82\xac\\x1B\": '\xe2\x82\xac' has no code page 437 form"},
      {"a tab, which the line editor drops",
       "in.txt\nout\t.pps\n",
       {'i', 'n', '.', 't', 'x', 't', kEnter},
       Fault::kNotEditingKey,
       "keys, line 2: \"out\\x09.pps\": \\x09 is a control code, not an editing key"},
      {"Ctrl-Z within its line",
       "a\x1a"
       "b\n",
       {},
       Fault::kNotEditingKey,
       "keys, line 1: \"a\\x1Ab\": \\x1A is a control code, not an editing key"},
      {"the first fault is named",
       "\x02\xe2\x82\xac\n",
       {},
       Fault::kNotEditingKey,
       "keys, line 1: \"\\x02\xe2\x82\xac\": \\x02 is a control code, not an editing key"},
      {"C1 controls escaped, the refused one too",
       "\x1b\xe2\x82\xac\xc2\x85\n",
       {},
       Fault::kNoCp437Form,
       "keys, line 1: \"\\x1B\xe2\x82\xac\\xC2\\x85\": '\xe2\x82\xac' has no code page 437 form"},
      {"a C1 control named by its bytes",
       "\xc2\x9b"
       "2J\n",
       {},
       Fault::kNoCp437Form,
       "keys, line 1: \"\\xC2\\x9B2J\": \\xC2\\x9B has no code page 437 form"},
      // The reason names an invisible character by its code point, 4 to 6
      // digits; the line shows its bytes as every name does.
      {"invisible characters named by their code points",
       "\xf3\xa0\x81\x81\xef\xbb\xbf\n",
       {},
       Fault::kNoCp437Form,
       "keys, line 1: \"\xf3\xa0\x81\x81\\xEF\\xBB\\xBF\": U+E0041 has no code page 437 form"},
      {"a private use character",
       "a\xf4\x8f\xbf\xbd\n",
       {},
       Fault::kNoCp437Form,
       "keys, line 1: \"a\xf4\x8f\xbf\xbd\": U+10FFFD has no code page 437 form"},
      {"the right-to-left override",
       "x\xe2\x80\xaetxt\n",
       {},
       Fault::kNoCp437Form,
       "keys, line 1: \"x\\xE2\\x80\\xAEtxt\": U+202E has no code page 437 form"},
      {"C0h, which starts no character, then 9Bh",
       "\xc0\x9b"
       "31mX\n",
       {},
       Fault::kNotUtf8,
       "keys, line 1: \"\\xC0\\x9B31mX\": \\xC0 is not UTF-8"},
      {"127 characters",
       a126 + "a\n",
       {},
       Fault::kTooLong,
       "keys, line 1: longer than the 126 characters a line holds"},
      {"126 characters and a suffix",
       "x\n" + a126 + ".bak\n",
       {'x', kEnter},
       Fault::kTooLong,
       "keys, line 2: longer than the 126 characters a line holds"},
  };
  for (const RefusalCase& c : cases) {
    const Result result = StreamKeys(Encoding::kUtf8, c.bytes);
    EXPECT_EQ(result.keys, c.keys) << c.name;
    EXPECT_EQ(result.fault, c.fault) << c.name;
    EXPECT_EQ(result.message, c.message + "; no file was written") << c.name;
  }
}

TEST(KeyStreamTest, LineLengthCountsTheCharactersThatTheLineKeeps) {
  std::vector<uint16_t> keys(126, 'a');
  // Control codes and keys without a character are not kept by the line
  // editor: they do not count.
  const std::string line = std::string(126, 'a') + "\x01\x08" + std::string("\0\x4b", 2) + "\n";
  std::vector<uint16_t> expected = keys;
  // These keys follow the 126th character and still pass, since only a key whose low byte is 20h
  // or more counts as a character; 4B00h has a low byte of 0.
  expected.insert(expected.end(), {0x01, 0x08, 0x4B00, kEnter});
  for (Encoding encoding : {Encoding::kCp437, Encoding::kUtf8}) {
    EXPECT_EQ(StreamKeys(encoding, line).keys, WithEnd(expected));
    // In code page 437 the 127th DBh is one character too many. In UTF-8 DBh begins a two-byte
    // sequence, which the next DBh cuts short.
    EXPECT_EQ(StreamKeys(encoding, std::string(127, '\xdb')).fault,
              encoding == Encoding::kCp437 ? Fault::kTooLong : Fault::kNotUtf8);
  }
  EXPECT_EQ(StreamKeys(Encoding::kCp437, std::string(127, '\xdb')).message,
            "keys, line 1: longer than the 126 characters a line holds; no file was written");
}

// An input that never ends a line (a run of 00h bytes, as from /dev/zero)
// is refused once the line can hold no more keys, not read for ever.
TEST(KeyStreamTest, EndlessLineWithoutCharactersIsRefused) {
  KeyStream stream(Encoding::kCp437);
  uint16_t key;
  // Two 00h bytes make one key without a character, so the limit of 126 characters does not apply.
  // A line has room for 254 keys with one place kept for its Enter, so the 254th key is refused,
  // at byte 508. The bound of 100000 in the loop only keeps the test finite.
  int fed = 0;
  while (!stream.Take(&key) && stream.Feed(0x00) && fed < 100000) fed++;
  EXPECT_EQ(stream.fault(), Fault::kTooLong);
  EXPECT_LT(fed, 1000);
}

TEST(KeyStreamTest, MessageIsCutToTheRoomGiven) {
  KeyStream stream(Encoding::kUtf8);
  // The results of Feed are not needed: the LF completes the refused line, and the stream keeps
  // the fault for Describe.
  for (char c : std::string("\xe2\x82\xac\n")) stream.Feed(static_cast<uint8_t>(c));
  char small[8];
  // Eight bytes hold 7 characters and the terminating 0; the length returned is that of the cut
  // text, not of the full message.
  EXPECT_EQ(stream.Describe(small, sizeof small), 7);
  EXPECT_STREQ(small, "keys, l");
}

}  // namespace
}  // namespace platform
