/*
 * Checks the encoder against known byte forms and the decoder against whole byte strings. Both
 * work from tables whose values sit on the edges between lengths and around the refused ranges.
 * The decoder's rows go through Decode, which gathers the results of single Feed calls into one
 * string to compare. The last test drives the decoder by hand, as Decode never calls Reset.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

struct Utf8Case {
  char32_t c;
  std::string bytes;
};

TEST(Utf8Test, EncodeOfEachLength) {
  const Utf8Case cases[] = {
      {0x00, std::string(1, '\0')},
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {U'ß', "\xC3\x9F"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {U'─', "\xE2\x94\x80"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {U'😀', "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},    // a surrogate becomes U+FFFD
      {0x110000, "\xEF\xBF\xBD"},  // so does a value past Unicode
  };
  for (const Utf8Case& c : cases) {
    uint8_t out[kMaxUtf8Bytes];
    const int n = EncodeUtf8(c.c, out);
    // Only the first n bytes of out are set. Comparing strings checks the length too, which is why
    // the U+0000 row is built with an explicit length.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), n), c.bytes)
        << std::hex << static_cast<uint32_t>(c.c);
  }
}

// Feeds bytes the way a caller must: a byte that cut a pending sequence
// short is fed again.  Records each character, and U+FFFD for each refusal.
std::u32string Decode(const std::string& bytes) {
  Utf8Decoder decoder;
  std::u32string out;
  for (size_t i = 0; i < bytes.size(); i++) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    // Must be read before Feed: a refusal clears the pending state, and a cut sequence would then
    // look like a lone bad byte.
    const bool was_pending = decoder.pending();
    char32_t c = 0;
    switch (decoder.Feed(b, &c)) {
      case Utf8Decoder::kChar:
        out += c;
        break;
      case Utf8Decoder::kInvalid:
        out += U'\uFFFD';
        // In E2 94 41 the 41 is refused while pending, so it is fed again and gives 'A'. In E0 80
        // AF the 80 is a continuation byte and stays taken. The second feed finds nothing pending,
        // so no byte is repeated twice.
        if (was_pending && (b & 0xC0) != 0x80) i--;
        break;
      case Utf8Decoder::kMore:
        break;
    }
  }
  if (decoder.pending()) out += U"…";  // unfinished at the end
  return out;
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::u32string expected;
};

TEST(Utf8DecoderTest, Sequences) {
  // F4 90 80 80 gives three refusals: after 90 the lowest possible value is 0x110 << 12 =
  // 0x110000, and each 80 left over is then refused alone.
  const DecodeCase cases[] = {
      {"ascii", "Ab\n", U"Ab\n"},
      {"two bytes", "\xC3\xA4", U"ä"},
      {"three bytes", "\xE2\x94\x80", U"─"},
      {"four bytes", "\xF0\x9F\x98\x80", U"😀"},
      {"limits", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
       U"\u0080\u0800\U00010000\U0010FFFF"},
      {"lone continuation",
       "\x80"
       "A",
       U"\uFFFDA"},
      {"overlong two bytes", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"overlong C1", "\xC1\xBF", U"\uFFFD\uFFFD"},
      {"overlong three bytes", "\xE0\x80\xAF", U"\uFFFD\uFFFD"},
      {"overlong four bytes", "\xF0\x80\x80\xAF", U"\uFFFD\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD"},
      {"last before surrogates", "\xED\x9F\xBF", U"\uD7FF"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"no lead byte",
       "\xF8\xFF"
       "A",
       U"\uFFFD\uFFFDA"},
      {"cut by ASCII",
       "\xE2\x94"
       "A",
       U"\uFFFDA"},
      {"cut by a new lead", "\xC3\xC3\xA4", U"\uFFFDä"},
      {"truncated at the end", "A\xF0\x9F\x98", U"A…"},
  };
  for (const DecodeCase& c : cases) EXPECT_EQ(Decode(c.bytes), c.expected) << c.name;
}

TEST(Utf8DecoderTest, ResetDropsAnUnfinishedSequence) {
  Utf8Decoder decoder;
  char32_t c = 0;
  EXPECT_EQ(decoder.Feed(0xE2, &c), Utf8Decoder::kMore);
  EXPECT_TRUE(decoder.pending());
  decoder.Reset();
  EXPECT_FALSE(decoder.pending());
  // Were E2 still pending, C3 would be refused as no continuation byte.
  EXPECT_EQ(decoder.Feed(0xC3, &c), Utf8Decoder::kMore);
  EXPECT_EQ(decoder.Feed(0x9F, &c), Utf8Decoder::kChar);
  EXPECT_EQ(c, U'ß');
}

}  // namespace
}  // namespace platform
