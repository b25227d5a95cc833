/*
 * Checks the code page 437 tables in both directions, the UTF-8 encoder and the byte-wise decoder
 * against fixed values. The table tests walk byte ranges and print the byte that fails. Decoder
 * sequences run through Decode, which keeps the caller's side of the Feed contract, while the
 * reset test calls the decoder directly.
 */
#include "platform/posix/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace host {
namespace {

struct GlyphCase {
  uint8_t byte;
  char32_t glyph;
};

TEST(Cp437Test, GlyphsOfChosenBytes) {
  const GlyphCase cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x02, U'☻'},      {0x07, U'•'}, {0x0A, U'◙'}, {0x0D, U'♪'},
      {0x1B, U'←'}, {0x1F, U'▼'}, {0x20, U' '},      {0x41, U'A'}, {0x7E, U'~'}, {0x7F, U'⌂'},
      {0x80, U'Ç'}, {0x9E, U'₧'}, {0xB0, U'░'},      {0xB3, U'│'}, {0xC4, U'─'}, {0xC9, U'╔'},
      {0xDA, U'┌'}, {0xDB, U'█'}, {0xDF, U'▀'},      {0xE1, U'ß'}, {0xE6, U'µ'}, {0xF9, U'∙'},
      {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const GlyphCase& c : cases) {
    EXPECT_EQ(Cp437Glyph(c.byte), c.glyph) << std::hex << int{c.byte};
  }
}

TEST(Cp437Test, LowGlyphsInOrder) {
  const std::u32string low = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
  ASSERT_EQ(low.size(), 31u);
  for (int b = 1; b < 0x20; b++) EXPECT_EQ(Cp437Glyph(b), low[b - 1]) << b;
}

TEST(Cp437Test, GlyphsAreDistinct) {
  std::set<char32_t> seen;
  // Starts at 1 because 00h and 20h both show U+0020; with 0 included, the insert at 20h would
  // fail.
  for (int b = 1; b < 256; b++) EXPECT_TRUE(seen.insert(Cp437Glyph(b)).second) << b;
}

TEST(Cp437Test, PrintableBytesRoundTrip) {
  for (int b = 0x20; b < 256; b++) {
    if (b == 0x7F) continue;
    EXPECT_EQ(Cp437FromUnicode(Cp437Glyph(b)), b) << b;
  }
}

// Each byte from 01h to 1Fh has two characters that lead to it: 01h comes from U+263A and from
// U+0001. 00h has only the control character, since its glyph is the space, which maps to 20h.
TEST(Cp437Test, ControlBytesComeBackFromGlyphAndFromControl) {
  for (int b = 1; b < 0x20; b++) {
    EXPECT_EQ(Cp437FromUnicode(Cp437Glyph(b)), b) << b;
    EXPECT_EQ(Cp437FromUnicode(static_cast<char32_t>(b)), b) << b;
  }
  EXPECT_EQ(Cp437FromUnicode(U'⌂'), 0x7F);
  EXPECT_EQ(Cp437FromUnicode(0x7F), 0x7F);
  EXPECT_EQ(Cp437FromUnicode(0), 0);
}

TEST(Cp437Test, CharactersOutsideTheCodePage) {
  // U+0080 and U+009F are control characters whose values fit in a byte but are no glyph here, and
  // U+0100 would turn into 00h if it were cut to eight bits.
  for (char32_t c : {U'€', U'Ā', U'中', U'😀', char32_t{0x80}, char32_t{0x9F}, char32_t{0xFFFD}}) {
    EXPECT_EQ(Cp437FromUnicode(c), -1) << static_cast<uint32_t>(c);
  }
}

// These mappings go one way: U+03B2 gives E1h, but the glyph of E1h is U+00DF.
TEST(Cp437Test, LookAlikesMapToTheirGlyph) {
  EXPECT_EQ(Cp437FromUnicode(U'β'), 0xE1);
  EXPECT_EQ(Cp437FromUnicode(U'μ'), 0xE6);
  EXPECT_EQ(Cp437FromUnicode(U'Ω'), 0xEA);
}

struct Utf8Case {
  char32_t c;
  std::string bytes;
};

TEST(Cp437Test, AppendUtf8OfEachLength) {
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
    // The prefix shows that the bytes are appended and nothing already there is lost.
    std::string out = "x";
    AppendUtf8(c.c, out);
    EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<uint32_t>(c.c);
  }
}

TEST(Cp437Test, NameToUtf8) {
  const uint8_t name[] = {'R', 'E', 0x84, 'D', '.', 0xE1, 0x7E};
  EXPECT_EQ(Cp437NameToUtf8(name, sizeof name),
            "RE\xC3\xA4"
            "D.\xC3\x9F~");
  EXPECT_EQ(Cp437NameToUtf8(name, 2), "RE");
  EXPECT_EQ(Cp437NameToUtf8(name, 0), "");
}

// Feeds bytes the way a caller must: a byte that cut a pending sequence
// short is fed again.  Records each character, and U+FFFD for each refusal.
std::u32string Decode(const std::string& bytes) {
  Utf8Decoder decoder;
  std::u32string out;
  for (size_t i = 0; i < bytes.size(); i++) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    // Read before Feed, which clears the pending state when it refuses a byte.
    const bool was_pending = decoder.pending();
    char32_t c = 0;
    switch (decoder.Feed(b, &c)) {
      case Utf8Decoder::kChar:
        out += c;
        break;
      case Utf8Decoder::kInvalid:
        out += U'\uFFFD';
        // Undoes the loop's i++ so that the same byte comes again. It cannot repeat endlessly, as
        // nothing is pending the second time. In C3 C3 A4 the second C3 is refused, then starts
        // the sequence that A4 completes.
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

// The count of U+FFFD follows from where a refusal falls. In E0 80 AF the 80 shows the overlong
// form, and AF is then a lone continuation byte, so two come out; F4 90 80 80 gives three.
TEST(Utf8DecoderTest, Sequences) {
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
  // Without the Reset this lead byte would cut the E2 sequence short and give kInvalid.
  EXPECT_EQ(decoder.Feed(0xC3, &c), Utf8Decoder::kMore);
  EXPECT_EQ(decoder.Feed(0x9F, &c), Utf8Decoder::kChar);
  EXPECT_EQ(c, U'ß');
}

}  // namespace
}  // namespace host
