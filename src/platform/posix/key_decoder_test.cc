/*
 * Feeds byte strings to a KeyDecoder and checks the keys that come out, the unfinished or paste
 * state left behind, and the cursor-position answers kept out of the keys. Tables of cases run
 * through Decode with a new decoder per case, so nothing carries over between them. Where a pause
 * matters, a test feeds its own deque and calls Timeout between the pieces, since the decoder has
 * no clock. The position-answer tests share a fixture and must announce a query with
 * ExpectPositionAnswer before feeding its answer.
 */
#include "platform/posix/key_decoder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace host {
namespace {

// The codes are spelled out as numbers, while the decoder builds them from the constants of
// platform/keys.h, so a wrong scan code there fails a case here.
constexpr uint16_t kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00;
constexpr uint16_t kHome = 0x4700, kEnd = 0x4F00, kPgUp = 0x4900, kPgDn = 0x5100;
constexpr uint16_t kIns = 0x5200, kDel = 0x5300;
constexpr uint16_t kF1 = 0x3B00, kF2 = 0x3C00, kF3 = 0x3D00, kF4 = 0x3E00, kF5 = 0x3F00;
constexpr uint16_t kF6 = 0x4000, kF10 = 0x4400, kF11 = 0x8500, kF12 = 0x8600;
// These have a character in the low byte too: Enter is scan code 1Ch with CR, 0Dh.
constexpr uint16_t kEsc = 0x011B, kEnter = 0x1C0D, kBackspace = 0x0E08;

// Returns the keys that became whole during this call. An unfinished sequence or an open paste
// stays in decoder, so a second call with the same decoder goes on from there. Timeout is not
// called, so a lone Esc at the end gives no key.
std::vector<uint16_t> Decode(KeyDecoder& decoder, const std::string& bytes) {
  std::deque<uint16_t> keys;
  for (char byte : bytes) decoder.Feed(static_cast<uint8_t>(byte), keys);
  return std::vector<uint16_t>(keys.begin(), keys.end());
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<uint16_t> keys;
};

// Hex escapes run on over hex digits, so a letter after \x1b stands in a
// string of its own.
const Case kCases[] = {
    {"plain bytes", "a Z~", {'a', ' ', 'Z', '~'}},
    {"Enter is CR", "\r", {kEnter}},
    {"LF is no Enter", "\n", {0x000A}},
    {"Backspace as DEL and as BS", "\x7f\x08", {kBackspace, kBackspace}},
    {"Ctrl-Z and Ctrl-backslash are keys", "\x1a\x1c", {0x001A, 0x001C}},
    {"CSI letters",
     "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F",
     {kUp, kDown, kRight, kLeft, kHome, kEnd}},
    {"SS3 letters",
     "\x1bOA\x1bOB\x1bOC\x1bOD\x1bOH\x1bOF\x1bOP\x1bOQ\x1bOR\x1bOS",
     {kUp, kDown, kRight, kLeft, kHome, kEnd, kF1, kF2, kF3, kF4}},
    {"CSI n ~ editing keys",
     "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[7~\x1b[8~",
     {kHome, kIns, kDel, kEnd, kPgUp, kPgDn, kHome, kEnd}},
    {"CSI n ~ function keys",
     "\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
     {kF1, kF5, kF6, kF10, kF11, kF12}},
    {"modifiers are ignored",
     "\x1b[1;5A\x1b[1;2D\x1b[3;5~\x1b[24;3~\x1b[1;2P\x1bO5C",
     {kUp, kLeft, kDel, kF12, kF1, kRight}},
    {"Linux console function keys", "\x1b[[A\x1b[[E", {kF1, kF5}},
    {"unknown sequences are dropped",
     "\x1b[200~x\x1b[201~\x1b[Z\x1b[9~\x1b[?1;2c\x1b[2 q\x1bOM\x1b[3A",
     {'x'}},
    // Modified F3 is CSI 1;m R.  A position answer that nobody awaits has a
    // row in its first parameter and is dropped, unless that row is 1.
    {"CSI 1;2R unawaited is F3", "\x1b[1;2R", {kF3}},
    {"position answer unawaited is dropped", "\x1b[12;40R", {}},
    {"UTF-8 with code page 437 forms", "\xc3\xa9\xc2\xa3\xe2\x94\x80", {0x0082, 0x009C, 0x00C4}},
    {"CJK character refused",
     "a\xe4\xb8\xad"
     "b",
     {'a', kKeyRefused, 'b'}},
    {"emoji refused",
     "a\xf0\x9f\x98\x80"
     "b",
     {'a', kKeyRefused, 'b'}},
    {"stray continuation byte refused", "\x80x", {kKeyRefused, 'x'}},
    {"byte that ends a character early is a key",
     "\xc3x\xe2\x94\r",
     {kKeyRefused, 'x', kKeyRefused, kEnter}},
    {"Esc cuts a character short", "\xc3\x1b[A", {kKeyRefused, kUp}},
    // Alt with a key: the PC's key without a character, its scan code that
    // of Alt and the key.
    {"Esc then a letter at once is Alt and the letter",
     "\x1b"
     "a\x1bx\x1bQ\x1bm",
     {0x1E00, 0x2D00, 0x1000, 0x3200}},
    {"Alt and a digit, minus, equals",
     "\x1b"
     "1\x1b"
     "0\x1b-\x1b=",
     {0x7800, 0x8100, 0x8200, 0x8300}},
    {"Alt and another printable key gives no key", "\x1b \x1b.\x1b~x", {'x'}},
    {"Esc then Esc sequence", "\x1b\x1b[B", {kEsc, kDown}},
    {"Alt with a character beyond ASCII gives no key",
     "\x1b\xc3\xa9\x1b\xe2\x82\xac\x1b\xf0\x9f\x98\x80x",
     {'x'}},
    {"Esc then a byte that begins no character",
     "\x1b\xff\x1b\x80x",
     {kEsc, kKeyRefused, kEsc, kKeyRefused, 'x'}},
    {"Tab is the Tab key", "\t", {0x0F09}},
    {"control byte cuts a sequence short", "\x1b[1\r\x1bO\x7f", {kEnter, kBackspace}},
    {"Esc starts afresh inside a sequence", "\x1b[1;\x1b[C", {kRight}},
};

// Two cases traced: CSI 1;5A ends with 1 in the first parameter and 5 in the second, and a letter
// key looks only at the first, so it is Up; CSI 3A has 3 there and is dropped. CSI 21~ is F6 plus
// 21 - 17 = 4 scan codes, 4000h + 0400h = 4400h, which is F10.
TEST(KeyDecoderTest, DecodesByteStrings) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    EXPECT_EQ(Decode(decoder, c.bytes), c.keys);
    // The right keys are not enough: a sequence left open would take the next byte typed as its
    // own.
    EXPECT_FALSE(decoder.pending());
  }
}

// A character that cannot be stored as typed is kKeyRefused in its place:
// the glyph of a control code would act as that code (♪ as Enter, ← as Esc,
// ☺ as Ctrl-A).
TEST(KeyDecoderTest, RefusesWhatCannotBeStoredAsTyped) {
  constexpr uint16_t R = kKeyRefused;
  // In the Latin-1 case E9h begins a three-byte character and the decoder waits for more. The '.'
  // cannot continue it, so one kKeyRefused is queued and the '.' is fed again as a key of its own:
  // one refusal, and no letter lost.
  const Case cases[] = {
      {"no code page 437 form",
       "report\xe2\x82\xac.txt",
       {'r', 'e', 'p', 'o', 'r', 't', R, '.', 't', 'x', 't'}},
      {"glyph of CR", "song\xe2\x99\xaa", {'s', 'o', 'n', 'g', R}},
      {"glyph of Esc",
       "ab\xe2\x86\x90"
       "cd",
       {'a', 'b', R, 'c', 'd'}},
      {"glyphs of editing keys",
       "\xe2\x98\xba\xe2\x99\xa6\xe2\x99\xa0\xe2\x97\x98\xe2\x80\xbc",
       {R, R, R, R, R}},
      {"glyph of 7Fh", "\xe2\x8c\x82", {R}},
      {"look-alike", "\xce\xb2", {R}},
      {"Latin-1", "new\xe9.txt", {'n', 'e', 'w', R, '.', 't', 'x', 't'}},
      {"stray continuation byte", "\x80x", {R, 'x'}},
      {"a byte that cuts a character short is refused before its own key", "\xc3x", {R, 'x'}},
      {"valid characters are taken", "\xc3\xa9\xc3\x9f\xe2\x96\x91", {0x82, 0xE1, 0xB0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    EXPECT_EQ(Decode(decoder, c.bytes), c.keys);
  }
}

// A bracketed paste is one act: the same keys typed when the line editor
// would take each of them as it stands, its line ends Enter; else the one
// key kKeyRefused, whatever it held.
TEST(KeyDecoderTest, ABracketedPasteIsTakenWholeOrRefusedWhole) {
  constexpr uint16_t R = kKeyRefused;
  const std::string open = "\x1b[200~", close = "\x1b[201~";
  // 126 letters are the longest line accepted here: with CR they give 127 keys, while one letter
  // more turns the whole paste into a single kKeyRefused.
  const std::string a126(126, 'a');
  std::vector<uint16_t> a126_keys(126, 'a');
  a126_keys.push_back(kEnter);
  // The closing sequence alone arrives outside a paste, where CSI 201~ is an ordinary tilde
  // sequence with no key for 201, so it is dropped.
  const Case cases[] = {
      {"a sound paste is its keys", open + "in.txt" + close, {'i', 'n', '.', 't', 'x', 't'}},
      {"CR, LF and CR LF are Enter",
       open + "a\rb\nc\r\nd" + close,
       {'a', kEnter, 'b', kEnter, 'c', kEnter, 'd'}},
      {"UTF-8 characters", open + "\xc3\xa9" + close, {0x82}},
      {"an answer's length in each line", open + a126 + "\r" + close, a126_keys},
      {"a character with no code page 437 form", open + "report\xe2\x82\xac.txt\r" + close, {R}},
      {"a tab", open + "report\t.txt\r" + close, {R}},
      {"Esc", open + "ab\x1b" + "c" + close, {R}},
      {"an editing key", open + "ab\x08" + close, {R}},
      {"bytes that are no UTF-8", open + "new\xe9.txt" + close, {R}},
      {"a character cut short at the end", open + "ab\xc3" + close, {R}},
      {"a line longer than an answer", open + a126 + "b" + close, {R}},
      {"what looks like the closing sequence", open + "a\x1b[201x" + close, {R}},
      {"an empty paste", open + close, {}},
      {"keys around it", "x" + open + "y" + close + "z", {'x', 'y', 'z'}},
      {"a closing sequence alone is nothing", close + "z", {'z'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    EXPECT_EQ(Decode(decoder, c.bytes), c.keys);
    // A refused paste must be closed too, or the keys typed after it would be swallowed as more of
    // its text.
    EXPECT_FALSE(decoder.in_paste());
  }
}

// An open paste waits for its end however long that takes: a pause between
// its pieces ends nothing.
TEST(KeyDecoderTest, APasteInPiecesWaitsForItsEnd) {
  KeyDecoder decoder;
  std::deque<uint16_t> keys;
  for (char byte : std::string("\x1b[200~in")) decoder.Feed(static_cast<uint8_t>(byte), keys);
  EXPECT_TRUE(decoder.in_paste());
  // An open paste does not count as pending, so the caller does not start its short wait for the
  // next byte.
  EXPECT_FALSE(decoder.pending());
  decoder.Timeout(keys);
  EXPECT_TRUE(keys.empty());
  // This piece stops in the middle of the closing sequence.
  for (char byte : std::string(".txt\r\x1b[20")) decoder.Feed(static_cast<uint8_t>(byte), keys);
  // Timeout must leave the half-read closing sequence alone; if it were forgotten, the 1~ that
  // follows would be taken as text and the paste would stay open.
  decoder.Timeout(keys);
  EXPECT_TRUE(keys.empty());
  for (char byte : std::string("1~")) decoder.Feed(static_cast<uint8_t>(byte), keys);
  EXPECT_EQ(std::vector<uint16_t>(keys.begin(), keys.end()),
            (std::vector<uint16_t>{'i', 'n', '.', 't', 'x', 't', kEnter}));
}

// The sequence that opens a paste is known before it is whole, so that its
// rest may take longer than a key's; a dropped paste gives nothing.
TEST(KeyDecoderTest, TheOpeningOfAPasteIsKnownBeforeItIsWhole) {
  struct Opening {
    std::string bytes;
    bool opening;
  };
  // The first parameter must equal 2, 20 or 200 after one, two or three digits. CSI 2000 fails by
  // its fourth digit, CSI 2; by its second parameter and CSI ?2 by its private marker.
  const Opening cases[] = {
      {"\x1b[2", true},     {"\x1b[20", true},  {"\x1b[200", true},
      {"\x1b[", false},     {"\x1b[3", false},  {"\x1b[21", false},
      {"\x1b[2000", false}, {"\x1b[2;", false}, {"\x1b[?2", false},
  };
  for (const Opening& c : cases) {
    SCOPED_TRACE(c.bytes);
    KeyDecoder decoder;
    EXPECT_TRUE(Decode(decoder, c.bytes).empty());
    EXPECT_EQ(decoder.opening_paste(), c.opening);
  }
  KeyDecoder decoder;
  EXPECT_TRUE(Decode(decoder, "\x1b[200~in.txt").empty());
  // Dropping discards the keys but does not end the paste: the CR below still belongs to it, and
  // only the x after the closing sequence is a key.
  decoder.DropPaste();
  EXPECT_EQ(Decode(decoder, "\r\x1b[201~x"), std::vector<uint16_t>{'x'});
}

TEST(KeyDecoderTest, TimeoutEndsWhatIsUnfinished) {
  struct TimeoutCase {
    const char* name;
    std::string before, after;
    std::vector<uint16_t> keys;
  };
  // After Esc Esc the second Esc has already made the first a key, and Timeout adds the other. In
  // the last case Timeout must also reset the UTF-8 decoder: otherwise 80h would complete E2 94 80
  // and give C4h instead of a second refusal.
  const TimeoutCase cases[] = {
      {"lone Esc is the Esc key", "\x1b", "", {kEsc}},
      {"Esc Esc", "\x1b\x1b", "", {kEsc, kEsc}},
      {"Esc and a letter after a wait are two keys", "\x1b", "a", {kEsc, 'a'}},
      {"unfinished CSI is dropped", "\x1b[1;", "A", {'A'}},
      {"unfinished SS3 is dropped", "\x1bO", "P", {'P'}},
      {"unfinished character is refused", "\xe2\x94", "\x80", {kKeyRefused, kKeyRefused}},
  };
  for (const TimeoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    std::deque<uint16_t> keys;
    for (char byte : c.before) decoder.Feed(static_cast<uint8_t>(byte), keys);
    // Timeout is meant for this state, so a case that left nothing pending would test nothing.
    EXPECT_TRUE(decoder.pending());
    decoder.Timeout(keys);
    EXPECT_FALSE(decoder.pending());
    for (char byte : c.after) decoder.Feed(static_cast<uint8_t>(byte), keys);
    EXPECT_EQ(std::vector<uint16_t>(keys.begin(), keys.end()), c.keys);
  }
}

// In the ground state there is no Esc or character to give up, so a needless call is harmless to
// the keys.
TEST(KeyDecoderTest, TimeoutWithNothingPendingAddsNothing) {
  KeyDecoder decoder;
  std::deque<uint16_t> keys;
  decoder.Timeout(keys);
  EXPECT_TRUE(keys.empty());
}

class PositionAnswerTest : public testing::Test {
 protected:
  KeyDecoder decoder_;
  // No answer can give -1, since an omitted or zero parameter is stored as 1, so a value left
  // unset shows.
  int row_ = -1, col_ = -1;
};

TEST_F(PositionAnswerTest, AwaitedAnswerIsTakenOutOfTheKeys) {
  decoder_.ExpectPositionAnswer();
  EXPECT_EQ(Decode(decoder_,
                   "a\x1b[12;40R"
                   "b"),
            (std::vector<uint16_t>{'a', 'b'}));
  EXPECT_EQ(decoder_.answers_awaited(), 0);
  ASSERT_TRUE(decoder_.TakePositionAnswer(&row_, &col_));
  EXPECT_EQ(row_, 12);
  EXPECT_EQ(col_, 40);
  // Taking an answer uses it up, so a second call cannot return the old position as a new one.
  EXPECT_FALSE(decoder_.TakePositionAnswer(&row_, &col_));
}

// CSI 1;2R is both a position answer and a modified F3, and only the count of awaited answers
// tells them apart. FinishCsi must therefore test for an answer before it looks for a letter key.
TEST_F(PositionAnswerTest, AnswerOfRowOneIsNoF3WhileAwaited) {
  decoder_.ExpectPositionAnswer();
  EXPECT_TRUE(Decode(decoder_, "\x1b[1;2R").empty());
  ASSERT_TRUE(decoder_.TakePositionAnswer(&row_, &col_));
  EXPECT_EQ(row_, 1);
  EXPECT_EQ(col_, 2);
  // Nothing awaited any more: the same bytes are the F3 key again.
  EXPECT_EQ(Decode(decoder_, "\x1b[1;2R"), std::vector<uint16_t>{kF3});
}

// The leading ';' starts the second parameter while the first is still 0, so 7 becomes the column
// and the 0 is read as row 1.
TEST_F(PositionAnswerTest, OmittedParametersCountAsOne) {
  decoder_.ExpectPositionAnswer();
  EXPECT_TRUE(Decode(decoder_, "\x1b[;7R").empty());
  ASSERT_TRUE(decoder_.TakePositionAnswer(&row_, &col_));
  EXPECT_EQ(row_, 1);
  EXPECT_EQ(col_, 7);
}

TEST_F(PositionAnswerTest, KeysAroundAnswersKeepTheirOrder) {
  // The count must reach two, since each answer lowers it by one; with a single query the second
  // report would be dropped as unawaited.
  decoder_.ExpectPositionAnswer();
  decoder_.ExpectPositionAnswer();
  const std::string bytes =
      "x\x1b[A\x1b[3;4R\x1b"
      "a\x1b[10;20R\xc3\xa9";
  EXPECT_EQ(Decode(decoder_, bytes), (std::vector<uint16_t>{'x', kUp, 0x1E00, 0x0082}));
  EXPECT_EQ(decoder_.answers_awaited(), 0);
  // The last answer is the one kept.
  ASSERT_TRUE(decoder_.TakePositionAnswer(&row_, &col_));
  // Nobody took 3;4 before 10;20 arrived, so it was overwritten: answers are not queued.
  EXPECT_EQ(row_, 10);
  EXPECT_EQ(col_, 20);
}

// CSI ?5;6R has a private marker and CSI 5R has one parameter instead of two, so neither is an
// answer; nor is 5R a key, as its parameter is above 1.
TEST_F(PositionAnswerTest, ReportsWithMarkersAreNoAnswer) {
  decoder_.ExpectPositionAnswer();
  EXPECT_TRUE(Decode(decoder_, "\x1b[?5;6R\x1b[5R").empty());
  // The query stays open, so the real answer is still recognised when it comes.
  EXPECT_EQ(decoder_.answers_awaited(), 1);
  EXPECT_FALSE(decoder_.TakePositionAnswer(&row_, &col_));
}

}  // namespace
}  // namespace host
