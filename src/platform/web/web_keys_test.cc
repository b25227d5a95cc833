/*
 * Checks key translation, pastes and the ring queue against fixed expected keys. Small helpers
 * turn strings into the byte pointer and length that the code takes, and read a queue until it is
 * empty. The queues are static and so keep their state between uses: each is cleared before it is
 * filled, so that the tests do not depend on their order.
 */
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"

namespace web {
namespace {

KeyEvent Key(const std::string& name, uint32_t modifiers = 0) {
  return TranslateKey(reinterpret_cast<const uint8_t*>(name.data()),
                      static_cast<uint32_t>(name.size()), modifiers);
}

TEST(TranslateKeyTest, GivesThePcKeyOfEachPageKey) {
  struct Case {
    const char* name;
    uint32_t modifiers;
    uint16_t key;
  } cases[] = {
      {"a", 0, 'a'},
      {"A", kShift, 'A'},
      {" ", 0, ' '},
      {"é", 0, 0x82},         // its code page 437 byte
      {"═", 0, 0xCD},         // box drawing too
      {"€", 0, kKeyRefused},  // no code page 437 form
      {"☺", 0, kKeyRefused},  // the glyph of 01h would act as Ctrl-A
      {"Enter", 0, kKeyEnter},
      {"Enter", kShift, kKeyEnter},
      {"Backspace", 0, kKeyBackspace},
      {"Escape", 0, kKeyEsc},
      {"Tab", 0, kKeyTab},
      {"ArrowLeft", 0, ScanKey(kScanLeft)},
      {"Delete", 0, ScanKey(kScanDel)},
      {"F1", 0, ScanKey(kScanF1)},
      {"F10", 0, ScanKey(kScanF1 + 9)},
      {"F12", 0, ScanKey(kScanF12)},
      {"d", kCtrl, kCharCtrlD},
      {"F", kCtrl | kShift, kCharCtrlF},
      {"x", kAlt, ScanKey(0x2D)},  // Alt-X: the scan code of X
      {"1", kAlt, ScanKey(kScanAlt1)},
  };
  for (const Case& c : cases) {
    const KeyEvent e = Key(c.name, c.modifiers);
    EXPECT_TRUE(e.taken) << c.name;
    EXPECT_FALSE(e.is_break) << c.name;
    EXPECT_EQ(e.key, c.key) << c.name << " " << c.modifiers;
  }
}

// The rows leave by different branches: F13 is beyond the function keys, "" and "ab" are no single
// character, and Ctrl with ArrowUp is turned away before the table of names is searched.
TEST(TranslateKeyTest, LeavesToTheBrowserWhatThePcHasNot) {
  struct Case {
    const char* name;
    uint32_t modifiers;
  } cases[] = {
      {"Shift", kShift}, {"Control", kCtrl},  {"CapsLock", 0},       {"F13", 0},
      {"Dead", 0},       {"v", kCtrl},        {"V", kCtrl | kShift}, {"Insert", kShift},
      {"c", kMeta},      {"é", kCtrl | kAlt}, {"ArrowUp", kCtrl},    {"", 0},
      {"ab", 0},
  };
  for (const Case& c : cases)
    EXPECT_FALSE(Key(c.name, c.modifiers).taken) << c.name << " " << c.modifiers;
}

TEST(TranslateKeyTest, CtrlCIsTheBreak) {
  // With Shift or Caps Lock the page can report "C", so both cases must give the break.
  for (const char* name : {"c", "C"}) {
    const KeyEvent e = Key(name, kCtrl);
    EXPECT_TRUE(e.is_break) << name;
    EXPECT_FALSE(e.taken) << name;
  }
}

std::vector<uint16_t> Paste(const std::string& text, KeyQueue& keys) {
  PasteKeys(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()),
            keys);
  // Keys that were waiting before the paste come out first, in the same list.
  std::vector<uint16_t> out;
  uint16_t key;
  while (keys.Take(&key)) out.push_back(key);
  return out;
}

std::vector<uint16_t> Paste(const std::string& text) {
  static KeyQueue keys;
  keys.Clear();
  return Paste(text, keys);
}

TEST(PasteKeysTest, APasteIsItsKeysWithEachLineEndAsEnter) {
  using Keys = std::vector<uint16_t>;
  EXPECT_EQ(Paste("in.txt\nout.pps\n"), (Keys{'i', 'n', '.', 't', 'x', 't', kKeyEnter, 'o', 'u',
                                              't', '.', 'p', 'p', 's', kKeyEnter}));
  EXPECT_EQ(Paste("a\r\nb\rc"), (Keys{'a', kKeyEnter, 'b', kKeyEnter, 'c'}));
  EXPECT_EQ(Paste("\n\n"), (Keys{kKeyEnter, kKeyEnter}));
  EXPECT_EQ(Paste("café═"), (Keys{'c', 'a', 'f', 0x82, 0xCD}));
  EXPECT_EQ(Paste(""), Keys{});
  // Each line is exactly as long as allowed; the two pass together only because the count of
  // characters starts again at the line end.
  EXPECT_EQ(Paste(std::string(kAnswerLength, 'x') + "\n" + std::string(kAnswerLength, 'y')).size(),
            2u * kAnswerLength + 1);
}

TEST(PasteKeysTest, APasteThatTheEditorWouldNotTakeAsItStandsIsOneRefusedKey) {
  const std::vector<uint16_t> refused{kKeyRefused};
  // Some literals are split after the hex escape because it would take the following b as one more
  // digit.
  for (const std::string& text : {
           std::string("in.txt\nout€.pps\n"),  // no code page 437 form
           std::string("a☺b"),                 // the glyph of a control code
           std::string("a\tb"),                // a tab, which the editor drops
           std::string("a\x1b"
                       "b"),      // Esc
           std::string("a\x7f"),  // DEL
           std::string("a\xff"
                       "b"),                     // no UTF-8
           std::string("ab\xc3"),                // a character cut short
           std::string(kAnswerLength + 1, 'x'),  // a line longer than an answer
       }) {
    EXPECT_EQ(Paste(text), refused) << text;
  }
}

TEST(PasteKeysTest, APasteLargerThanTheRoomLeftIsRefused) {
  static KeyQueue keys;
  keys.Clear();
  // Puts 8189 keys, which leaves room for three: the four of the paste do not fit.
  for (uint32_t i = 0; i + 3 < KeyQueue::kCapacity; i++) ASSERT_TRUE(keys.Put('k'));
  PasteKeys(reinterpret_cast<const uint8_t*>("abcd"), 4, keys);
  uint16_t key = 0;
  uint32_t count = 0;
  while (keys.Take(&key)) count++;
  // The 8189 earlier keys stay and one refused key joins them. The last Take finds the queue empty
  // and leaves key alone, so key still holds the refused one.
  EXPECT_EQ(count, KeyQueue::kCapacity - 3 + 1);
  EXPECT_EQ(key, kKeyRefused);
}

TEST(KeyQueueTest, KeepsTheOrderAcrossItsEndAndLosesKeysWhenFull) {
  static KeyQueue keys;
  keys.Clear();
  uint16_t key;
  for (uint32_t round = 0; round < 3; round++) {
    // Each round moves the start on by 8191 slots, from 0 to 8191 and then to 8190, so the second
    // and third rounds run over the end of the array.
    for (uint32_t i = 0; i < KeyQueue::kCapacity - 1; i++)
      ASSERT_TRUE(keys.Put(static_cast<uint16_t>(i)));
    for (uint32_t i = 0; i < KeyQueue::kCapacity - 1; i++) {
      ASSERT_TRUE(keys.Take(&key));
      ASSERT_EQ(key, i);
    }
  }
  for (uint32_t i = 0; i < KeyQueue::kCapacity; i++) ASSERT_TRUE(keys.Put(1));
  EXPECT_FALSE(keys.Put(2));
  // Clear resets only the start and the count. The old keys stay in the array, but Take goes by
  // the count and finds nothing.
  keys.Clear();
  EXPECT_FALSE(keys.Take(&key));
}

}  // namespace
}  // namespace web
