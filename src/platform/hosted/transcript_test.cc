/*
 * Writes bytes straight into the cells of an 8x4 screen and compares the whole transcript with the
 * expected string. The cases cover which blanks and blank rows go and which stay, code page 437
 * glyphs, and history in front of the screen.
 */
#include "platform/hosted/transcript.h"

#include <gtest/gtest.h>

#include <string>

namespace host {
namespace {

class TranscriptTest : public ::testing::Test {
 protected:
  TranscriptTest() : screen_(8, 4) {}

  // Writes text from column 0 of a row, byte by byte, in attribute 1Eh.
  void Write(int row, const std::string& text) {
    for (size_t c = 0; c < text.size(); c++) {
      uint8_t* cell = screen_.memory() + (row * screen_.cols() + static_cast<int>(c)) * 2;
      cell[0] = static_cast<uint8_t>(text[c]);
      cell[1] = 0x1E;
    }
  }

  TextScreen screen_;
};

TEST_F(TranscriptTest, BlankScreenGivesNothing) { EXPECT_EQ(Transcript(screen_), ""); }

TEST_F(TranscriptTest, RowsWithoutTrailingBlanksOrOuterBlankRows) {
  Write(1, "  ab c");
  Write(3, "d");
  // Row 0 is dropped as a leading blank row; row 2 lies between text and stays as an empty line.
  EXPECT_EQ(Transcript(screen_), "  ab c\n\nd\n");
}

TEST_F(TranscriptTest, FullWidthRowKeepsItsLastCharacter) {
  Write(0, "12345678");
  EXPECT_EQ(Transcript(screen_), "12345678\n");
}

TEST_F(TranscriptTest, NulIsABlankAndOtherBytesAreGlyphs) {
  // The length is passed because the 00h inside would otherwise end the string.
  Write(0, std::string("\xDA\xC4\x00\x01\x7F", 5));
  Write(1, std::string("x\x00\x00 ", 4));
  EXPECT_EQ(Transcript(screen_), "\xE2\x94\x8C\xE2\x94\x80 \xE2\x98\xBA\xE2\x8C\x82\nx\n");
}

TEST_F(TranscriptTest, HistoryComesFirst) {
  screen_.KeepHistory();
  Write(0, "one");
  screen_.ScrollUp(0x07);  // a blank row between the two keeps its place
  screen_.ScrollUp(0x07);
  Write(0, "two");
  EXPECT_EQ(Transcript(screen_), "one\n\ntwo\n");
}

TEST_F(TranscriptTest, LeadingBlankHistoryRowsAreDropped) {
  screen_.KeepHistory();
  screen_.ScrollUp(0x07);
  Write(2, "z");
  EXPECT_EQ(Transcript(screen_), "z\n");
}

}  // namespace
}  // namespace host
