#include "screen/usage_image.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <cstdio>
#include <string>
#include <vector>

#include "screen/uncrunch.h"
#include "tests/data/usage_screen.h"

namespace {

constexpr uint8_t kSentinelChar = 0xB0;
constexpr uint8_t kSentinelAttr = 0x55;
constexpr size_t kCols = 80;
constexpr size_t kRows = 25;
constexpr size_t kScreenBytes = kCols * kRows * 2;

using Bytes = std::vector<uint8_t>;

Bytes SentinelScreen(size_t bytes) {
  Bytes cells(bytes);
  for (size_t i = 0; i < bytes; i++) cells[i] = (i % 2 == 0) ? kSentinelChar : kSentinelAttr;
  return cells;
}

// Empty when both screens agree, else the first cell that differs.
std::string FirstDifference(const Bytes& actual, const Bytes& expected) {
  for (size_t i = 0; i + 1 < expected.size(); i += 2) {
    if (actual[i] == expected[i] && actual[i + 1] == expected[i + 1]) continue;
    char text[96];
    std::snprintf(text, sizeof text, "row %zu col %zu: %02X/%02X, expected %02X/%02X",
                  i / 2 / kCols, i / 2 % kCols, actual[i], actual[i + 1], expected[i],
                  expected[i + 1]);
    return text;
  }
  return "";
}

Bytes Decode(const uint8_t* codes, uint16_t length, size_t bytes) {
  Bytes screen = SentinelScreen(bytes);
  UnCrunch(codes, screen.data(), length, static_cast<uint16_t>(bytes));
  return screen;
}

TEST(UsageImageTest, PaintsExactlyTheUsageScreen) {
  // Every other cell keeps its sentinel.
  Bytes expected = SentinelScreen(kScreenBytes);
  for (const usage_screen::Cell& c : usage_screen::kCells) {
    size_t at = (c.row * kCols + c.col) * 2;
    expected[at] = c.ch;
    expected[at + 1] = c.attr;
  }
  EXPECT_EQ(FirstDifference(Decode(UsageImage, kUsageImageLength, kScreenBytes), expected), "");
}

// The last code is a row code that ends at the start of row 25, just below
// the screen: a byte after the image lands there, and without one a buffer
// taller than the screen is not written below row 24.
TEST(UsageImageTest, LastRowCodeReachesRow25AndWritesNothing) {
  EXPECT_EQ(UsageImage[kUsageImageLength - 1], 0x18);

  const size_t tall = kScreenBytes + 2 * kCols * 2;
  Bytes alone = Decode(UsageImage, kUsageImageLength, tall);
  EXPECT_EQ(FirstDifference(Bytes(alone.begin() + kScreenBytes, alone.end()),
                            SentinelScreen(tall - kScreenBytes)),
            "");

  Bytes probe(UsageImage, UsageImage + kUsageImageLength);
  probe.push_back('X');
  Bytes probed = Decode(probe.data(), static_cast<uint16_t>(probe.size()), tall);
  EXPECT_EQ(probed[kScreenBytes], 'X');
}

// Walks the codes, operands skipped: the black background comes first and is
// the only background code; there is no blink or unused code; and the length
// ends right after a whole code.
TEST(UsageImageTest, OnlyColourCodesAreForegroundsAfterBlackBackground) {
  EXPECT_EQ(UsageImage[0], 0x10);
  size_t i = 1;
  while (i < kUsageImageLength) {
    uint8_t code = UsageImage[i];
    EXPECT_FALSE(code >= 0x10 && code <= 0x17) << "background code at " << i;
    EXPECT_FALSE(code >= 0x1B && code <= 0x1F) << "blink or unused code at " << i;
    i += code == 0x19 ? 2 : code == 0x1A ? 3 : 1;
  }
  EXPECT_EQ(i, kUsageImageLength);
}

}  // namespace
