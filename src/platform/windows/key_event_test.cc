/*
 * Feeds console events to KeyEventDecoder and checks the result and, where one is due, the PC key.
 * The decoder remembers the first half of a surrogate pair between calls, so the table tests make
 * a new one for each case, while the last test keeps one to follow that memory.
 */
#include "platform/windows/key_event.h"

#include <gtest/gtest.h>

namespace host {
namespace {

using Result = KeyEventDecoder::Result;

ConsoleKeyEvent Down(uint16_t vk, uint16_t scan, char16_t ch) { return {true, vk, scan, ch}; }

// Scan 1Eh and character 61h make 1E61h. Ctrl-H and Backspace both bring character 8 and differ by
// virtual key and scan code. The Alt row is a release with scan code 38h, which must be dropped:
// the character is 81h in code page 437, so the key is 0081h.
TEST(KeyEventTest, KeysBecomeThePcKeys) {
  struct Case {
    const char* what;
    ConsoleKeyEvent event;
    uint16_t key;
  } cases[] = {
      {"a", Down(0x41, 0x1E, u'a'), 0x1E61},
      {"Shift-A", Down(0x41, 0x1E, u'A'), 0x1E41},
      {"Ctrl-A", Down(0x41, 0x1E, 0x01), 0x1E01},
      {"Ctrl-H is no Backspace", Down(0x48, 0x23, 0x08), 0x2308},
      {"Enter", Down(0x0D, 0x1C, u'\r'), 0x1C0D},
      {"Backspace", Down(0x08, 0x0E, 0x08), 0x0E08},
      {"Esc without its character", Down(0x1B, 0x01, 0), 0x011B},
      {"Esc", Down(0x1B, 0x01, 0x1B), 0x011B},
      {"Tab", Down(0x09, 0x0F, u'\t'), 0x0F09},
      {"Shift-Tab", Down(0x09, 0x0F, 0), 0x0F00},
      {"Up", Down(0x26, 0x48, 0), 0x4800},
      {"Del", Down(0x2E, 0x53, 0), 0x5300},
      {"F1", Down(0x70, 0x3B, 0), 0x3B00},
      {"F11", Down(0x7A, 0x57, 0), 0x8500},
      {"F12", Down(0x7B, 0x58, 0), 0x8600},
      {"e acute", Down(0, 0, u'\u00E9'), 0x0082},
      {"box drawing", Down(0, 0, u'\u2500'), 0x00C4},
      {"Alt and keypad digits", {false, 0x12, 0x38, u'\u00FC'}, 0x0081},
  };
  for (const Case& c : cases) {
    KeyEventDecoder decoder;
    // No row expects this value, so a key left unset would show.
    uint16_t key = 0xFFFF;
    EXPECT_EQ(decoder.Decode(c.event, &key), Result::kKey) << c.what;
    EXPECT_EQ(key, c.key) << c.what;
  }
}

// The released `a` carries a character and still gives nothing, as only a release of Alt may bring
// one. The last row has neither character nor scan code to make a key of.
TEST(KeyEventTest, ReleasesAndModifiersGiveNoKey) {
  const ConsoleKeyEvent none[] = {
      {false, 0x41, 0x1E, u'a'}, Down(0x10, 0x2A, 0), Down(0x11, 0x1D, 0), Down(0x12, 0x38, 0),
      Down(0x14, 0x3A, 0),       Down(0x5B, 0x5B, 0), Down(0xA2, 0x1D, 0), Down(0, 0, 0),
  };
  for (const ConsoleKeyEvent& e : none) {
    KeyEventDecoder decoder;
    uint16_t key;
    EXPECT_EQ(decoder.Decode(e, &key), Result::kNone) << e.virtual_key;
  }
}

TEST(KeyEventTest, CharactersThatCannotBeStoredAsTypedAreRefused) {
  // No code page 437 form (the euro sign), and a control code's glyph: a
  // typed smiley must not act as Ctrl-A.
  for (char16_t ch : {u'\u20AC', u'\u263A', u'\u2302'}) {
    KeyEventDecoder decoder;
    uint16_t key;
    EXPECT_EQ(decoder.Decode(Down(0, 0, ch), &key), Result::kRefused) << static_cast<int>(ch);
  }
}

TEST(KeyEventTest, ACharacterPastTheBasicPlaneIsOneRefusal) {
  KeyEventDecoder decoder;
  uint16_t key;
  // The two halves make U+1F600: 3Dh << 10 is F400h, plus 200h and 10000h. The first only waits,
  // so the pair is refused once.
  EXPECT_EQ(decoder.Decode(Down(0, 0, 0xD83D), &key), Result::kNone);
  EXPECT_EQ(decoder.Decode(Down(0, 0, 0xDE00), &key), Result::kRefused);
  // A lone second half is refused as well, and the next key is whole again.
  EXPECT_EQ(decoder.Decode(Down(0, 0, 0xDE00), &key), Result::kRefused);
  EXPECT_EQ(decoder.Decode(Down(0x41, 0x1E, u'a'), &key), Result::kKey);
  EXPECT_EQ(key, 0x1E61);
}

}  // namespace
}  // namespace host
