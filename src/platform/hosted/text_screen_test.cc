/*
 * Pins down the layout and state of a TextScreen: the size and first contents of its cell memory,
 * how a column and row map to bytes, and what the cursor calls, scrolling and clearing change. The
 * layout tests write through memory() and read through ch() and attr(), so both views must agree.
 * The scrolling tests share a fixture with a tiny screen, whose cell memory is far larger than its
 * visible part.
 */
#include "platform/hosted/text_screen.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

TEST(TextScreenTest, MemorySizeHoldsAtLeastAnImageOf80By25) {
  struct Case {
    int cols, rows, size;
  };
  // The expected size is the larger of 4000 (25 rows of 160 bytes) and cols * rows * 2: 80x26
  // gives 4160, while 80x24 needs only 3840 and still gets 4000.
  const Case cases[] = {{80, 25, 4000}, {40, 25, 4000}, {1, 1, 4000},
                        {80, 24, 4000}, {80, 26, 4160}, {80, 50, 8000}};
  for (const Case& c : cases) {
    TextScreen screen(c.cols, c.rows);
    EXPECT_EQ(screen.memory_size(), c.size) << c.cols << "x" << c.rows;
    EXPECT_EQ(screen.mode(), 3);
  }
}

TEST(TextScreenTest, EveryByteStartsAsBlankIn07) {
  TextScreen screen(40, 10);
  // Walks the whole memory, not just the 800 bytes that a 40x10 screen shows, so the cells past
  // the visible rows are covered too.
  for (int i = 0; i < screen.memory_size(); i += 2) {
    ASSERT_EQ(screen.memory()[i], 0x20) << i;
    ASSERT_EQ(screen.memory()[i + 1], 0x07) << i;
  }
}

TEST(TextScreenTest, CellAddressFollowsTheScreenWidth) {
  TextScreen wide(80, 25);
  // Byte 3998 is (24 * 80 + 79) * 2, the bottom right cell.
  wide.memory()[3998] = 'Z';
  wide.memory()[3999] = 0x4E;
  EXPECT_EQ(wide.ch(79, 24), 'Z');
  EXPECT_EQ(wide.attr(79, 24), 0x4E);

  TextScreen narrow(40, 25);
  // At 40 columns, column 5 of row 3 is byte 250; with a fixed 160 bytes to a row it would be 490.
  narrow.memory()[(3 * 40 + 5) * 2] = 'Q';
  narrow.memory()[(3 * 40 + 5) * 2 + 1] = 0x1F;
  EXPECT_EQ(narrow.ch(5, 3), 'Q');
  EXPECT_EQ(narrow.attr(5, 3), 0x1F);
}

TEST(TextScreenTest, CellsPastTheMemoryAreDroppedAndReadAsBlanks) {
  TextScreen screen(80, 25);
  // 3998, the last offset at which both bytes of a cell still fit.
  const uint16_t last = static_cast<uint16_t>(screen.memory_size() - 2);
  screen.StoreCell(last, 'z', 0x1E);
  EXPECT_EQ(screen.LoadCell(last), 0x1E << 8 | 'z');
  screen.StoreCell(last + 1, 'y', 0x4F);  // its attribute would lie outside
  EXPECT_EQ(screen.LoadCell(last), 0x1E << 8 | 'z');
  // Offset 3999 has its character byte inside the memory, yet the load gives a whole blank, 0720h,
  // and not half a cell.
  EXPECT_EQ(screen.LoadCell(last + 1), 0x0720);
  EXPECT_EQ(screen.LoadCell(0xFFFE), 0x0720);
}

TEST(TextScreenTest, CursorPosition) {
  TextScreen screen(80, 25);
  EXPECT_EQ(screen.cursor_col(), 0);
  EXPECT_EQ(screen.cursor_row(), 0);
  screen.SetCursor(12, 7);
  EXPECT_EQ(screen.cursor_col(), 12);
  EXPECT_EQ(screen.cursor_row(), 7);
}

// Hides or shows the cursor the way a program does: read the shape, change
// bit 5 of the start line, write it back.
void SetHidden(TextScreen& screen, bool hidden) {
  uint8_t start, end;
  screen.GetCursorShape(&start, &end);
  screen.SetCursorShape(hidden ? start | 0x20 : start & ~0x20, end);
}

TEST(TextScreenTest, CursorVisibilityIsApartFromItsShape) {
  TextScreen screen(80, 25);
  uint8_t start, end;
  screen.GetCursorShape(&start, &end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 7);
  EXPECT_TRUE(screen.cursor_visible());

  // Hiding twice must give the same state as hiding once: the start line reads 26h, which is 06h
  // with bit 5 set.
  SetHidden(screen, true);
  SetHidden(screen, true);
  EXPECT_FALSE(screen.cursor_visible());
  screen.GetCursorShape(&start, &end);
  EXPECT_EQ(start, 0x26);
  EXPECT_EQ(end, 7);

  SetHidden(screen, false);
  EXPECT_TRUE(screen.cursor_visible());
  screen.GetCursorShape(&start, &end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 7);

  SetHidden(screen, false);
  EXPECT_TRUE(screen.cursor_visible());
}

TEST(TextScreenTest, SetCursorShapeKeepsTheShapeBesideTheFlag) {
  TextScreen screen(80, 25);
  screen.SetCursorShape(0x2D, 0x0E);
  EXPECT_FALSE(screen.cursor_visible());
  uint8_t start, end;
  screen.GetCursorShape(&start, &end);
  EXPECT_EQ(start, 0x2D);
  EXPECT_EQ(end, 0x0E);
  screen.SetCursorShape(0x0D, 0x0E);
  EXPECT_TRUE(screen.cursor_visible());
  screen.GetCursorShape(&start, &end);
  EXPECT_EQ(start, 0x0D);
}

// A 4x3 screen whose rows hold "AAAA", "BBBB", "CCCC" in attributes 1, 2, 3.
class SmallScreenTest : public ::testing::Test {
 protected:
  SmallScreenTest() : screen_(4, 3) {
    for (int r = 0; r < 3; r++) {
      for (int c = 0; c < 4; c++) {
        screen_.memory()[(r * 4 + c) * 2] = static_cast<uint8_t>('A' + r);
        screen_.memory()[(r * 4 + c) * 2 + 1] = static_cast<uint8_t>(r + 1);
      }
    }
  }

  // A copy in the same form as Filled and the history rows, so that they compare with ==.
  std::vector<uint8_t> Row(int r) const {
    const uint8_t* p = screen_.memory() + r * 8;
    return std::vector<uint8_t>(p, p + 8);
  }

  static std::vector<uint8_t> Filled(uint8_t ch, uint8_t attr) {
    std::vector<uint8_t> row;
    for (int c = 0; c < 4; c++) row.insert(row.end(), {ch, attr});
    return row;
  }

  // The memory past the visible cells never changes.
  void ExpectTailUntouched() const {
    // Byte 24 is the end of the visible part: 3 rows of 4 cells, 2 bytes each.
    for (int i = 24; i < screen_.memory_size(); i += 2) {
      ASSERT_EQ(screen_.memory()[i], 0x20) << i;
      ASSERT_EQ(screen_.memory()[i + 1], 0x07) << i;
    }
  }

  TextScreen screen_;
};

TEST_F(SmallScreenTest, ScrollUpMovesRowsAndBlanksTheBottom) {
  screen_.ScrollUp(0x1E);
  EXPECT_EQ(Row(0), Filled('B', 2));
  EXPECT_EQ(Row(1), Filled('C', 3));
  EXPECT_EQ(Row(2), Filled(0x20, 0x1E));
  ExpectTailUntouched();
  // History is off until KeepHistory is called, so the row pushed out is not stored.
  EXPECT_TRUE(screen_.history().empty());
}

TEST_F(SmallScreenTest, ClearBlanksOnlyTheScreen) {
  screen_.Clear(0x4F);
  for (int r = 0; r < 3; r++) EXPECT_EQ(Row(r), Filled(0x20, 0x4F)) << r;
  ExpectTailUntouched();
}

TEST_F(SmallScreenTest, HistoryKeepsScrolledRowsOldestFirst) {
  screen_.KeepHistory();
  screen_.ScrollUp(0x07);
  screen_.ScrollUp(0x07);
  ASSERT_EQ(screen_.history().size(), 2u);
  EXPECT_EQ(screen_.history()[0], Filled('A', 1));
  // The B row started as row 1 and reached the top with the first scroll, so the second one pushes
  // it out.
  EXPECT_EQ(screen_.history()[1], Filled('B', 2));
  EXPECT_EQ(Row(0), Filled('C', 3));
}

}  // namespace
}  // namespace host
