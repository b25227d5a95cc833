/*
 * Checks the glyph table and the three look-ups from Unicode back to a byte. Chosen bytes and the
 * whole low row are compared with literal glyphs; the round trips feed Cp437Glyph's own answer
 * back, so they show that both directions agree, not that a glyph is right. The last tests part
 * the look-ups by how they treat a control code's glyph: Cp437FromUnicode returns the code, the
 * other two refuse it.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace platform {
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
    // The byte is widened to int because a uint8_t would be streamed as a character.
    EXPECT_EQ(Cp437Glyph(c.byte), c.glyph) << std::hex << int{c.byte};
  }
}

TEST(Cp437Test, LowGlyphsInOrder) {
  const std::u32string low = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
  // Ends the test here on a wrong length, before low[b - 1] could index past the string; low[0]
  // belongs to 01h.
  ASSERT_EQ(low.size(), 31u);
  for (int b = 1; b < 0x20; b++) EXPECT_EQ(Cp437Glyph(b), low[b - 1]) << b;
}

TEST(Cp437Test, GlyphsAreDistinct) {
  std::set<char32_t> seen;
  // Starts at 01h because 00h and 20h both show a blank, U+0020.
  for (int b = 1; b < 256; b++) EXPECT_TRUE(seen.insert(Cp437Glyph(b)).second) << b;
}

TEST(Cp437Test, PrintableBytesRoundTrip) {
  for (int b = 0x20; b < 256; b++) {
    // The next test checks 7Fh, from its glyph and from its control character.
    if (b == 0x7F) continue;
    EXPECT_EQ(Cp437FromUnicode(Cp437Glyph(b)), b) << b;
  }
}

TEST(Cp437Test, ControlBytesComeBackFromGlyphAndFromControl) {
  // 00h is left out: its glyph is the blank, which comes back as 20h.
  for (int b = 1; b < 0x20; b++) {
    EXPECT_EQ(Cp437FromUnicode(Cp437Glyph(b)), b) << b;
    EXPECT_EQ(Cp437FromUnicode(static_cast<char32_t>(b)), b) << b;
  }
  EXPECT_EQ(Cp437FromUnicode(U'⌂'), 0x7F);
  EXPECT_EQ(Cp437FromUnicode(0x7F), 0x7F);
  EXPECT_EQ(Cp437FromUnicode(0), 0);
}

TEST(Cp437Test, CharactersOutsideTheCodePage) {
  // U+0080 and U+009F are code points, not bytes 80h and 9Fh: only values below 80h map to
  // themselves.
  for (char32_t c : {U'€', U'Ā', U'中', U'😀', char32_t{0x80}, char32_t{0x9F}, char32_t{0xFFFD}}) {
    EXPECT_EQ(Cp437FromUnicode(c), -1) << static_cast<uint32_t>(c);
  }
}

// In a text, a character is the byte of code page 437 that stands for
// exactly it, as iconv's table has it: ASCII as itself, control codes too;
// neither a look-alike nor a control code's glyph.
TEST(Cp437Test, TextCharactersAreTheirOwnBytesOnly) {
  for (int b = 0; b < 0x80; b++) EXPECT_EQ(Cp437FromText(static_cast<char32_t>(b)), b) << b;
  // Finds each of the 128 sorted entries, so a wrong order in that table would show here.
  for (int b = 0x80; b < 0x100; b++) EXPECT_EQ(Cp437FromText(Cp437Glyph(b)), b) << b;
  for (int b = 1; b < 0x20; b++) EXPECT_EQ(Cp437FromText(Cp437Glyph(b)), -1) << b;
  // β, μ and U+2126 resemble the glyphs of E1h, E6h and EAh but are other code points. 0x80 lies
  // below the lowest sorted glyph and 0x10FFFF above the highest, so the search runs out at both
  // ends.
  const char32_t none[] = {U'⌂', U'€', U'β', U'μ',   U'\u2126', U'Ā',
                           U'😀', 0x80, 0x9F, 0xFFFD, 0x10FFFF};
  for (const char32_t c : none) {
    EXPECT_EQ(Cp437FromText(c), -1) << std::hex << static_cast<uint32_t>(c);
  }
}

// A typed character is taken only as the byte that shows exactly it: a look-
// alike would reach a file name as another character, and a control code's
// glyph would act as that code (♪ as Enter, ← as Esc).
TEST(Cp437Test, TypedCharactersAreTakenOnlyAsThemselves) {
  struct TypedCase {
    char32_t c;
    int byte;
    Cp437Refusal why;
  };
  const TypedCase cases[] = {
      {U'a', 'a', Cp437Refusal::kNone},
      {U'é', 0x82, Cp437Refusal::kNone},
      {U'ß', 0xE1, Cp437Refusal::kNone},
      {U'░', 0xB0, Cp437Refusal::kNone},
      {U'\u00A0', 0xFF, Cp437Refusal::kNone},
      {0x01, 0x01, Cp437Refusal::kNone},
      {0x0D, 0x0D, Cp437Refusal::kNone},
      {0x1B, 0x1B, Cp437Refusal::kNone},
      {0x7F, 0x7F, Cp437Refusal::kNone},
      {0x00, 0x00, Cp437Refusal::kNone},
      {U'☺', -1, Cp437Refusal::kControlGlyph},
      {U'♦', -1, Cp437Refusal::kControlGlyph},
      {U'♠', -1, Cp437Refusal::kControlGlyph},
      {U'◘', -1, Cp437Refusal::kControlGlyph},
      {U'‼', -1, Cp437Refusal::kControlGlyph},
      {U'♪', -1, Cp437Refusal::kControlGlyph},
      {U'←', -1, Cp437Refusal::kControlGlyph},
      {U'▼', -1, Cp437Refusal::kControlGlyph},
      {U'⌂', -1, Cp437Refusal::kControlGlyph},
      {U'€', -1, Cp437Refusal::kNoForm},
      {U'β', -1, Cp437Refusal::kNoForm},
      {U'μ', -1, Cp437Refusal::kNoForm},
      {U'\u2126', -1, Cp437Refusal::kNoForm},
      {U'😀', -1, Cp437Refusal::kNoForm},
      {char32_t{0x9F}, -1, Cp437Refusal::kNoForm},
  };
  for (const TypedCase& c : cases) {
    Cp437Refusal why = Cp437Refusal::kNone;
    EXPECT_EQ(Cp437FromTyped(c.c, &why), c.byte) << std::hex << static_cast<uint32_t>(c.c);
    // The reason is compared too, since -1 alone does not tell the two refusals apart.
    EXPECT_EQ(why, c.why) << std::hex << static_cast<uint32_t>(c.c);
  }
}

}  // namespace
}  // namespace platform
