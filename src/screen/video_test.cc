#include "screen/video.h"

#include <gtest/gtest.h>

#include "platform/pc.h"
#include "platform/posix/host.h"
#include "platform/posix/testing/typed_keys.h"

namespace {

TEST(InitVideoTest, ScreenColsIsTheBiosWidthRaisedToForty) {
  struct Case {
    int cols;
    uint8_t screen_cols;
  } cases[] = {{80, 80}, {40, 40}, {20, 40}, {1, 40}, {132, 132}};
  for (const Case& c : cases) {
    host::HostStartForTest(c.cols, 25, "", "");
    InitVideo();
    EXPECT_EQ(ScreenCols, c.screen_cols) << c.cols;
    EXPECT_EQ(VideoSeg, 0xB800);
  }
}

TEST(PutCharAttrTest, StoresCharacterThenAttributeAtTheRowMajorOffset) {
  struct Case {
    int cols;
    uint8_t col, row;
    int offset;
  } cases[] = {{80, 0, 0, 0},      {80, 79, 24, 3998},   {80, 14, 3, 508},
               {40, 39, 24, 1998}, {132, 131, 24, 6598}, {132, 1, 1, 266}};
  for (const Case& c : cases) {
    host::HostStartForTest(c.cols, 25, "", "");
    InitVideo();
    PutCharAttr('|', c.col, c.row, 0x0F);
    const uint8_t* cells = host::HostScreen().memory();
    EXPECT_EQ(cells[c.offset], '|') << c.cols << " columns";
    EXPECT_EQ(cells[c.offset + 1], 0x0F) << c.cols << " columns";
  }
}

TEST(PutCharAttrTest, LeavesTheCursorAlone) {
  host::HostStartForTest(80, 25, "", "");
  InitVideo();
  SetCursorPos(5, 6);
  PutCharAttr('x', 30, 20, 0x4E);
  EXPECT_EQ(host::HostScreen().cursor_col(), 5);
  EXPECT_EQ(CursorRow(), 6);
}

TEST(CursorTest, SetCursorPosThenCursorRowGivesTheRow) {
  host::HostStartForTest(80, 25, "", "");
  for (uint8_t row : {0, 1, 13, 24}) {
    SetCursorPos(7, row);
    EXPECT_EQ(CursorRow(), row);
  }
}

TEST(CursorTest, OffAndOnChangeOnlyTheVisibilityBit) {
  host::HostStartForTest(80, 25, "", "");
  VidSetCursorShape(0x0B, 0x0C);
  CursorOff();
  CursorOff();
  EXPECT_FALSE(host::HostScreen().cursor_visible());
  uint8_t start, end;
  VidGetCursorShape(&start, &end);
  EXPECT_EQ(start, 0x2B);
  EXPECT_EQ(end, 0x0C);
  CursorOn();
  EXPECT_TRUE(host::HostScreen().cursor_visible());
  VidGetCursorShape(&start, &end);
  EXPECT_EQ(start, 0x0B);
  EXPECT_EQ(end, 0x0C);
  CursorOn();
  VidGetCursorShape(&start, &end);
  EXPECT_EQ(start, 0x0B);
}

}  // namespace
