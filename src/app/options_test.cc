/*
 * Runs ChooseStyle on a fake machine whose command tail and keystrokes are set beforehand, then
 * checks Style, the screen or the exit code. Each case calls fake::Start before it sets its input;
 * later checks read that machine through fake::Pc or the returned reference.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/fake_pc.h"
#include "runtime/console.h"
#include "tests/data/usage_screen.h"

namespace {

std::string Std(const String& s) {
  return std::string(reinterpret_cast<const char*>(s.text), s.length);
}

struct StyleCase {
  std::string tail, prefix, suffix;
};

TEST(ChooseStyleTest, BuiltInOptionsInAnyCaseFixPrefixAndSuffix) {
  StyleCase cases[] = {
      {"-P", "Write('", "');"},     {"-pl", "WriteLn('", "');"},
      {"-s", "Print \"", "\""},     {"-Sl", "Println \"", "\""},
      {"-sF", "FDput \"", "\""},    {"-SFL", "FDputln \"", "\""},
      {"\t  -S", "Print \"", "\""}, {"-SL anything else", "Println \"", "\""},
  };
  for (const StyleCase& c : cases) {
    fake::Start().SetCommandTail(c.tail);
    ChooseStyle();
    EXPECT_EQ(Std(Style.Prefix), c.prefix) << c.tail;
    EXPECT_EQ(Std(Style.Suffix), c.suffix) << c.tail;
    EXPECT_EQ(fake::Pc().cursor_row(), 0) << "nothing is written for " << c.tail;
  }
}

TEST(ChooseStyleTest, UserStyleTakesBothAnswersAsTyped) {
  fake::Machine& pc = fake::Start();
  pc.SetCommandTail("-u");
  // Each \r ends one answer; the leading blank and the quotes must arrive unchanged.
  pc.Type(" say '\r'; \"x\r");
  TextAttr = 0x07;
  ChooseStyle();
  EXPECT_EQ(Std(Style.Prefix), " say '");
  EXPECT_EQ(Std(Style.Suffix), "'; \"x");
  EXPECT_EQ(TextAttr, 0x07);
  // An empty row, then the prompts in cyan with the answers behind ".:".
  EXPECT_EQ(pc.ch(0, 1), 'I');
  EXPECT_EQ(pc.attr(0, 1), 0x03);
  EXPECT_EQ(pc.ch(0, 2), '.');
  EXPECT_EQ(pc.attr(1, 2), 0x08);
  EXPECT_EQ(pc.ch(2, 2), ' ');
  EXPECT_EQ(pc.attr(2, 2), 0x0F);
  EXPECT_EQ(pc.ch(0, 3), 'I');
  // The opening line end leaves row 0 empty, the prompts take rows 1 and 3, the answers rows 2 and
  // 4, and the second Enter moves the cursor to row 5.
  EXPECT_EQ(pc.cursor_row(), 5);
  EXPECT_EQ(pc.reads_past_the_end(), 0);
}

TEST(ChooseStyleTest, UserStyleAcceptsEmptyAnswers) {
  fake::Start().SetCommandTail("-U");
  fake::Pc().Type("\r\r");
  ChooseStyle();
  EXPECT_EQ(Style.Prefix.length, 0);
  EXPECT_EQ(Style.Suffix.length, 0);
}

TEST(ChooseStyleTest, NoOrUnknownOptionShowsTheUsageScreenAndEndsWithExitCodeOne) {
  // A known option with more behind it, as in "-PX" or "-SL,", must fail, and so must "word -P",
  // since only the first parameter is looked at.
  for (const char* tail :
       {"", "  \t", "-", "-X", "-PX", "/P", "--P", "\"-P\"", "-SL,", "word -P", "-S\x82"}) {
    fake::Machine& pc = fake::Start();
    pc.SetCommandTail(tail);
    EXPECT_EQ(fake::RunToExit(ChooseStyle), 1) << tail;
    // The usage screen, every cell of it, with the cursor below its text.
    for (const usage_screen::Cell& cell : usage_screen::kCells) {
      // ASSERT leaves the test at the first wrong cell, so a wrong screen does not report a
      // failure for each cell.
      ASSERT_EQ(pc.ch(cell.col, cell.row), cell.ch)
          << tail << " at " << int(cell.col) << "," << int(cell.row);
      ASSERT_EQ(pc.attr(cell.col, cell.row), cell.attr) << tail;
    }
    EXPECT_EQ(pc.cursor_row(), 14) << tail;
    EXPECT_TRUE(pc.console_closed()) << tail;
  }
}

}  // namespace
