/*
 * Checks the video services against a fake PC. Each test starts the machine with a width and 25
 * rows, and calls InitVideo first where cells are stored, because PutCharAttr depends on the
 * globals it sets. Results are then read back from the machine's memory, cursor and visible page,
 * or through the services themselves.
 */
#include "screen/video.h"

#include <gtest/gtest.h>

#include "platform/pc.h"
#include "platform/testing/fake_pc.h"

namespace {

TEST(InitVideoTest, ScreenColsIsTheBiosWidthRaisedToForty) {
  struct Case {
    int cols;
    uint8_t screen_cols;
  } cases[] = {{80, 80}, {40, 40}, {20, 40}, {1, 40}, {132, 132}};
  for (const Case& c : cases) {
    fake::Start(c.cols, 25);
    InitVideo();
    EXPECT_EQ(ScreenCols, c.screen_cols) << c.cols;
    EXPECT_EQ(VideoSeg, 0xB800);
  }
}

TEST(InitVideoTest, MonochromeModeMovesTheCellsToB000AndPageZeroIsShown) {
  for (uint8_t mode : {3, 7}) {
    fake::Machine& pc = fake::Start(80, 25);
    pc.SetMode(mode);
    // Starting from page 1 makes the page 0 check below depend on InitVideo switching pages.
    pc.ShowPage(1);
    InitVideo();
    PutCharAttr('m', 2, 1, 0x70);
    EXPECT_EQ(VideoSeg, mode == 7 ? 0xB000 : 0xB800);
    EXPECT_EQ(pc.ch(2, 1), 'm') << "mode " << int(mode);
    EXPECT_EQ(pc.attr(2, 1), 0x70) << "mode " << int(mode);
    EXPECT_EQ(pc.visible_page(), 0);
  }
}

TEST(PutCharAttrTest, StoresCharacterThenAttributeAtTheRowMajorOffset) {
  struct Case {
    int cols;
    uint8_t col, row;
    // Two bytes a cell: column 14 of row 3 at 80 columns is (3 * 80 + 14) * 2 = 508.
    int offset;
  } cases[] = {{80, 0, 0, 0},      {80, 79, 24, 3998},   {80, 14, 3, 508},
               {40, 39, 24, 1998}, {132, 131, 24, 6598}, {132, 1, 1, 266}};
  for (const Case& c : cases) {
    fake::Start(c.cols, 25);
    InitVideo();
    PutCharAttr('|', c.col, c.row, 0x0F);
    const uint8_t* cells = fake::Pc().memory();
    EXPECT_EQ(cells[c.offset], '|') << c.cols << " columns";
    EXPECT_EQ(cells[c.offset + 1], 0x0F) << c.cols << " columns";
  }
}

TEST(PutCharAttrTest, LeavesTheCursorAlone) {
  fake::Start(80, 25);
  InitVideo();
  SetCursorPos(5, 6);
  PutCharAttr('x', 30, 20, 0x4E);
  EXPECT_EQ(fake::Pc().cursor_col(), 5);
  EXPECT_EQ(CursorRow(), 6);
}

TEST(CursorTest, SetCursorPosThenCursorRowGivesTheRow) {
  fake::Start(80, 25);
  for (uint8_t row : {0, 1, 13, 24}) {
    SetCursorPos(7, row);
    EXPECT_EQ(CursorRow(), row);
  }
}

TEST(CursorTest, OffAndOnChangeOnlyTheVisibilityBit) {
  fake::Start(80, 25);
  VidSetCursorShape(0x0B, 0x0C);
  CursorOff();
  // The repeated call shows that hiding sets the bit rather than toggling it.
  CursorOff();
  EXPECT_FALSE(fake::Pc().cursor_visible());
  uint8_t start, end;
  VidGetCursorShape(&start, &end);
  EXPECT_EQ(start, 0x2B);
  EXPECT_EQ(end, 0x0C);
  CursorOn();
  EXPECT_TRUE(fake::Pc().cursor_visible());
  VidGetCursorShape(&start, &end);
  EXPECT_EQ(start, 0x0B);
  EXPECT_EQ(end, 0x0C);
  CursorOn();
  VidGetCursorShape(&start, &end);
  EXPECT_EQ(start, 0x0B);
}

}  // namespace
