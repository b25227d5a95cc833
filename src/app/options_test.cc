#include "app/options.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/posix/host.h"
#include "platform/posix/testing/typed_keys.h"
#include "runtime/console.h"

namespace {

String S(const std::string& text) {
  String s;
  s.length = static_cast<uint8_t>(text.size());
  std::copy(text.begin(), text.end(), s.text);
  return s;
}

std::string Std(const String& s) {
  return std::string(reinterpret_cast<const char*>(s.text), s.length);
}

TEST(UpperStrTest, RaisesOnlyTheLettersAToZ) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"-sfl", "-SFL"},
      {"-Pl", "-PL"},
      {"az`{@[", "AZ`{@["},  // the bytes around the letters stay
      {"\x81\xe1\xff"
       "a",
       "\x81\xe1\xff"
       "A"},
      {std::string(255, 'q'), std::string(255, 'Q')},
  };
  for (const Case& c : cases) EXPECT_EQ(Std(UpperStr(S(c.in))), c.out) << c.in;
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
    host::HostStartForTest(80, 25, "", c.tail);
    ChooseStyle();
    EXPECT_EQ(Std(Style.Prefix), c.prefix) << c.tail;
    EXPECT_EQ(Std(Style.Suffix), c.suffix) << c.tail;
    EXPECT_EQ(host::HostScreen().cursor_row(), 0) << "nothing is written for " << c.tail;
  }
}

TEST(ChooseStyleTest, UserStyleTakesBothAnswersAsTyped) {
  host::HostStartForTest(80, 25, " say '\r'; \"x\r", "-u");
  TextAttr = 0x07;
  ChooseStyle();
  EXPECT_EQ(Std(Style.Prefix), " say '");
  EXPECT_EQ(Std(Style.Suffix), "'; \"x");
  EXPECT_EQ(TextAttr, 0x07);
  const host::TextScreen& screen = host::HostScreen();
  // An empty row, then the prompts in cyan with the answers behind ".:".
  EXPECT_EQ(screen.ch(0, 1), 'I');
  EXPECT_EQ(screen.attr(0, 1), 0x03);
  EXPECT_EQ(screen.ch(0, 2), '.');
  EXPECT_EQ(screen.attr(1, 2), 0x08);
  EXPECT_EQ(screen.ch(2, 2), ' ');
  EXPECT_EQ(screen.attr(2, 2), 0x0F);
  EXPECT_EQ(screen.ch(0, 3), 'I');
  EXPECT_EQ(screen.cursor_row(), 5);
}

TEST(ChooseStyleTest, UserStyleAcceptsEmptyAnswers) {
  host::HostStartForTest(80, 25, "\r\r", "-U");
  ChooseStyle();
  EXPECT_EQ(Style.Prefix.length, 0);
  EXPECT_EQ(Style.Suffix.length, 0);
}

TEST(ChooseStyleDeathTest, NoOrUnknownOptionEndsWithExitCodeOne) {
  for (const char* tail :
       {"", "  \t", "-", "-X", "-PX", "/P", "--P", "\"-P\"", "-SL,", "word -P", "-S\x82"}) {
    EXPECT_EXIT(
        {
          host::HostStartForTest(80, 25, "", tail);
          ChooseStyle();
          exit(0);
        },
        ::testing::ExitedWithCode(1), "")
        << tail;
  }
}

}  // namespace
