#include "screen/uncrunch.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A cell no code ever writes: any cell still holding it was left alone.
constexpr uint8_t kSentinelChar = 0xB0;
constexpr uint8_t kSentinelAttr = 0x55;
constexpr size_t kScreenBytes = 4000;  // 80 columns by 25 rows
constexpr size_t kRowCells = 80;

using Bytes = std::vector<uint8_t>;

Bytes SentinelCells(size_t bytes) {
  Bytes cells(bytes);
  for (size_t i = 0; i < bytes; i++) cells[i] = (i % 2 == 0) ? kSentinelChar : kSentinelAttr;
  return cells;
}

// A stretch of equal cells, counted in cells from the destination's start.
struct Stretch {
  size_t first;
  size_t count;
  uint8_t ch;
  uint8_t attr;
};

Bytes ScreenWith(const std::vector<Stretch>& painted) {
  Bytes screen = SentinelCells(kScreenBytes);
  for (const Stretch& s : painted) {
    for (size_t cell = s.first; cell < s.first + s.count; cell++) {
      screen[cell * 2] = s.ch;
      screen[cell * 2 + 1] = s.attr;
    }
  }
  return screen;
}

// Empty when both screens agree, else the first cell that differs.
std::string FirstDifference(const Bytes& actual, const Bytes& expected) {
  for (size_t i = 0; i < expected.size(); i++) {
    if (actual[i] == expected[i]) continue;
    size_t cell = i / 2;
    char text[128];
    std::snprintf(text, sizeof text, "%s byte of cell %zu (row %zu col %zu): %02X, expected %02X",
                  i % 2 == 0 ? "character" : "attribute", cell, cell / kRowCells, cell % kRowCells,
                  actual[i], expected[i]);
    return text;
  }
  return "";
}

// Decodes the first length bytes of codes into a sentinel screen.  The bytes
// after them stay in the source, so a decoder that reads past the length paints
// them; an exact-size copy of the first length bytes must give the same screen
// and lets the address sanitizer see any read beyond it.
Bytes Decode(const Bytes& codes, uint16_t length) {
  Bytes screen = SentinelCells(kScreenBytes);
  UnCrunch(codes.data(), screen.data(), length, kScreenBytes);

  auto exact = std::make_unique<uint8_t[]>(length);
  std::copy(codes.begin(), codes.begin() + length, exact.get());
  Bytes again = SentinelCells(kScreenBytes);
  UnCrunch(exact.get(), again.data(), length, kScreenBytes);
  EXPECT_EQ(FirstDifference(again, screen), "") << "the bytes after the length made a difference";
  return screen;
}

struct CodeCase {
  const char* name;
  Bytes codes;
  std::vector<Stretch> painted;  // every other cell keeps the sentinel
  int length = -1;               // source bytes passed; -1 for all of codes
};

const CodeCase kCodeCases[] = {
    {"LengthZeroWritesNothing", {0x0F, 'A', 0x19, 0x10}, {}, 0},
    {"SpaceRunOfOne", {0x19, 0x00}, {{0, 1, ' ', 0x00}}},
    {"SpaceRunOf256", {0x19, 0xFF}, {{0, 256, ' ', 0x00}}},
    {"CharRunOfThree", {0x1A, 0x02, 0x41}, {{0, 3, 0x41, 0x00}}},
    // The run's byte is a character, not a colour code for the cell after it.
    {"CharRunOfControlByte", {0x1A, 0x00, 0x07, 'B'}, {{0, 1, 0x07, 0x00}, {1, 1, 'B', 0x00}}},
    {"TextBeforeAnyColourIsBlackOnBlack", {'H', 'i'}, {{0, 1, 'H', 0x00}, {1, 1, 'i', 0x00}}},
    {"RunsTakeTheCurrentColour",
     {0x0E, 0x19, 0x01, 0x1A, 0x01, '*'},
     {{0, 2, ' ', 0x0E}, {2, 2, '*', 0x0E}}},
    {"ForegroundKeepsBackgroundAndBlink",
     {0x14, 0x1B, 0x0E, 'x', 0x03, 'y'},
     {{0, 1, 'x', 0xCE}, {1, 1, 'y', 0xC3}}},
    {"BackgroundKeepsForegroundAndBlink",
     {0x0E, 0x1B, 0x15, 'x', 0x12, 'y'},
     {{0, 1, 'x', 0xDE}, {1, 1, 'y', 0xAE}}},
    {"TwoBlinksCancel", {0x0A, 0x1B, 'a', 0x1B, 'b'}, {{0, 1, 'a', 0x8A}, {1, 1, 'b', 0x0A}}},
    // Each of 1Ch-1Fh is one byte: the character after it is not taken as its
    // operand, and neither the colour nor the write position moves.
    {"UnusedCodesDoNothing",
     {0x0C, 0x1C, 'A', 0x1D, 'B', 0x1E, 'C', 0x1F, 'D'},
     {{0, 1, 'A', 0x0C}, {1, 1, 'B', 0x0C}, {2, 1, 'C', 0x0C}, {3, 1, 'D', 0x0C}}},
    {"UnusedCodesUseUpTheLength", {0x1C, 0x1D, 'A'}, {}, 2},
    {"RowCodeGoesToTheNextRowStart",
     {'a', 'b', 0x18, 'c', 0x18, 0x18, 'd'},
     {{0, 1, 'a', 0x00}, {1, 1, 'b', 0x00}, {80, 1, 'c', 0x00}, {240, 1, 'd', 0x00}}},
    // 85 cells run on into row 1; the row codes still step 160 bytes from
    // where row 0 started, so 'n' and 'm' land on column 0 of rows 1 and 2.
    {"RowCodeAfterRunOnOverwritesIt",
     {0x1A, 84, 'r', 0x18, 'n', 0x18, 'm'},
     {{0, 80, 'r', 0x00}, {80, 1, 'n', 0x00}, {81, 4, 'r', 0x00}, {160, 1, 'm', 0x00}}},
    // A code cut by the length: the codes before it are painted, and the bytes
    // behind the length, which would paint spaces or 'Z' cells, are never read.
    {"LengthEndsAfterSpaceRunCode", {'A', 0x19, 0x4F, 'Z'}, {{0, 1, 'A', 0x00}}, 2},
    {"LengthEndsAfterCharRunCode", {'A', 0x1A, 0x04, 'Z', 'Z'}, {{0, 1, 'A', 0x00}}, 2},
    {"LengthEndsAfterCharRunCount", {'A', 0x1A, 0x04, 'Z', 'Z'}, {{0, 1, 'A', 0x00}}, 3},
};

// Failures name the case rather than dump its bytes.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class CodeTest : public testing::TestWithParam<CodeCase> {};

TEST_P(CodeTest, PaintsExactlyItsCells) {
  const CodeCase& c = GetParam();
  uint16_t length = static_cast<uint16_t>(c.length < 0 ? c.codes.size() : c.length);
  EXPECT_EQ(FirstDifference(Decode(c.codes, length), ScreenWith(c.painted)), "");
}

INSTANTIATE_TEST_SUITE_P(UnCrunch, CodeTest, testing::ValuesIn(kCodeCases),
                         [](const testing::TestParamInfo<CodeCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(UnCrunchTest, EveryCallStartsAfreshAtTheFirstCell) {
  const Bytes first = {0x0E, 0x1B, 0x14, 0x18, 'q'};  // yellow blinking on red, a row down
  Bytes screen = SentinelCells(kScreenBytes);
  UnCrunch(first.data(), screen.data(), first.size(), kScreenBytes);
  const Bytes second = {'p'};
  UnCrunch(second.data(), screen.data(), second.size(), kScreenBytes);
  EXPECT_EQ(FirstDifference(screen, ScreenWith({{0, 1, 'p', 0x00}, {80, 1, 'q', 0xCE}})), "");
}

// Destinations smaller than what the codes address.
struct BoundsCase {
  const char* name;
  Bytes codes;
  uint16_t size;         // destination_size passed to the decoder
  size_t painted_cells;  // cells from the first that must hold the painted text
  uint8_t ch;
  uint8_t attr;
};

const BoundsCase kBoundsCases[] = {
    {"SpaceRunPastTheEnd", {0x19, 0xFF}, 100, 50, ' ', 0x00},
    {"CharRunPastAnOddEnd", {0x0E, 0x1A, 0xFF, '#'}, 101, 50, '#', 0x0E},
    {"TextPastTheEnd", {'x', 'x', 'x', 'x', 'x', 'x'}, 8, 4, 'x', 0x00},
    {"RowCodesPastTheEnd", {0x18, 0x18, 0x18, 'A', 0x19, 0x05}, 480, 0, 0, 0},
    {"RowCodeIntoTheLastHalfCell", {0x18, 'A', 'B'}, 161, 0, 0, 0},
    {"EmptyDestination", {'A', 0x19, 0x05}, 0, 0, 0, 0},
};

void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

class BoundsTest : public testing::TestWithParam<BoundsCase> {
 protected:
  static constexpr size_t kGuardBytes = 64;
};

// Guard bytes behind the destination stay as they were; an exact-size
// destination lets the address sanitizer catch a write even further out.
TEST_P(BoundsTest, WritesNothingOutsideTheDestination) {
  const BoundsCase& c = GetParam();
  Bytes buffer = SentinelCells(c.size + kGuardBytes);
  UnCrunch(c.codes.data(), buffer.data(), c.codes.size(), c.size);

  Bytes expected = SentinelCells(c.size + kGuardBytes);
  for (size_t cell = 0; cell < c.painted_cells; cell++) {
    expected[cell * 2] = c.ch;
    expected[cell * 2 + 1] = c.attr;
  }
  // A last odd byte is inside the destination but holds no whole cell; what
  // happens to it is the decoder's business.
  if (c.size % 2 == 1) buffer[c.size - 1] = expected[c.size - 1];
  EXPECT_EQ(FirstDifference(buffer, expected), "");

  auto exact = std::make_unique<uint8_t[]>(c.size);
  UnCrunch(c.codes.data(), exact.get(), c.codes.size(), c.size);
}

INSTANTIATE_TEST_SUITE_P(UnCrunch, BoundsTest, testing::ValuesIn(kBoundsCases),
                         [](const testing::TestParamInfo<BoundsCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
