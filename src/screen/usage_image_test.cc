#include "screen/usage_image.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <cstdio>
#include <string>
#include <vector>

#include "screen/uncrunch.h"

namespace {

constexpr uint8_t kSentinelChar = 0xB0;
constexpr uint8_t kSentinelAttr = 0x55;
constexpr size_t kCols = 80;
constexpr size_t kRows = 25;
constexpr size_t kScreenBytes = kCols * kRows * 2;

using Bytes = std::vector<uint8_t>;

// The cells of one stretch of a row: text, n spaces, n times one byte, or
// bytes one by one, joined with +.
std::string Spaces(size_t n) { return std::string(n, ' '); }
std::string Times(size_t n, uint8_t byte) { return std::string(n, static_cast<char>(byte)); }
std::string Byte(uint8_t byte) { return Times(1, byte); }

constexpr uint8_t kDot = 0xFA;   // small centred dot
constexpr uint8_t kLine = 0xC4;  // horizontal line
constexpr uint8_t kHyphen = 0x2D;

struct Stretch {
  size_t row;
  size_t first_col;
  size_t last_col;
  uint8_t attr;
  std::string cells;
};

// What the usage screen paints, row by row; no other cell is touched.
const std::vector<Stretch>& UsageScreen() {
  static const std::vector<Stretch> kScreen = {
      {1, 0, 6, 0x0F, Spaces(7)},
      {1, 7, 44, 0x09, "Convert Ascii to Pascal/Pcboard(PPS)  "},
      {1, 45, 46, 0x08, "/ "},
      {1, 47, 54, 0x05, "By Vexo "},
      {1, 55, 56, 0x08, "/ "},
      {1, 57, 74, 0x05, "Morvane Release'96"},
      {2, 0, 5, 0x08, Times(4, kDot) + Times(2, kHyphen)},
      {2, 6, 7, 0x07, Byte(kHyphen) + Byte(kLine)},
      {2, 8, 15, 0x0F, Times(8, kLine)},
      {2, 16, 16, 0x07, Byte(kLine)},
      {2, 17, 19, 0x08, Times(3, kLine)},
      {2, 20, 21, 0x07, Times(2, kLine)},
      {2, 22, 35, 0x0F, Times(14, kLine)},
      {2, 36, 36, 0x07, Byte(kLine)},
      {2, 37, 37, 0x08, Byte(kLine)},
      {2, 38, 38, 0x07, Byte(kLine)},
      {2, 39, 45, 0x0F, Times(7, kLine)},
      {2, 46, 47, 0x07, Byte(kLine) + Byte(kHyphen)},
      {2, 48, 53, 0x08, Byte(kHyphen) + Times(3, kDot) + Byte(0x20) + Byte(kDot)},
      {2, 54, 56, 0x07, Times(2, kHyphen) + Byte(kLine)},
      {2, 57, 58, 0x0F, Times(2, kLine)},
      {2, 59, 61, 0x07, Times(3, kLine)},
      {2, 62, 71, 0x0F, Times(10, kLine)},
      {2, 72, 73, 0x07, Times(2, kHyphen)},
      {2, 74, 77, 0x08, Times(4, kDot)},
      {4, 0, 8, 0x08, "  Usage: "},
      {4, 9, 28, 0x0F, "lindra.exe  -Options"},
      {6, 0, 4, 0x0F, Spaces(5)},
      {6, 5, 9, 0x0B, "-P" + Spaces(3)},
      {6, 10, 40, 0x03, "To Pascal Write('TexT')" + Spaces(8)},
      {6, 41, 45, 0x0B, "-S" + Spaces(3)},
      {6, 46, 68, 0x03, "To Pcboard Print \"TexT\""},
      {7, 0, 4, 0x03, Spaces(5)},
      {7, 5, 9, 0x0B, "-PL  "},
      {7, 10, 40, 0x03, "To Pascal Writeln('TexT')" + Spaces(6)},
      {7, 41, 45, 0x0B, "-SL  "},
      {7, 46, 70, 0x03, "To Pcboard PrintLn \"TexT\""},
      {9, 0, 22, 0x03, Spaces(23)},
      {9, 23, 27, 0x0B, "-SF  "},
      {9, 28, 50, 0x03, "To Pcboard Fdput \"TexT\""},
      {10, 0, 22, 0x03, Spaces(23)},
      {10, 23, 27, 0x0B, "-SFL "},
      {10, 28, 52, 0x03, "To Pcboard Fdputln \"TexT\""},
      {12, 0, 28, 0x03, Spaces(29)},
      {12, 29, 33, 0x0B, "-U" + Spaces(3)},
      {12, 34, 43, 0x03, "UserDefine"},
  };
  return kScreen;
}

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
  Bytes expected = SentinelScreen(kScreenBytes);
  for (const Stretch& s : UsageScreen()) {
    ASSERT_EQ(s.cells.size(), s.last_col - s.first_col + 1)
        << "row " << s.row << " col " << s.first_col;
    for (size_t i = 0; i < s.cells.size(); i++) {
      size_t at = (s.row * kCols + s.first_col + i) * 2;
      expected[at] = static_cast<uint8_t>(s.cells[i]);
      expected[at + 1] = s.attr;
    }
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
