#include "runtime/recode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A line through a recoder: the bytes it wrote, and whether it refused.
struct Result {
  std::string out;
  bool refused = false;
  Unrecodable refusal;
};

Result Recode(const std::string& line, Recoding recoding) {
  Recoder recoder(recoding);
  Result r;
  for (const char ch : line) {
    uint8_t bytes[kMostRecodedBytes];
    const int n = recoder.Take(static_cast<uint8_t>(ch), bytes);
    if (n < 0) {
      r.refused = true;
      r.refusal = recoder.refusal();
      return r;
    }
    r.out.append(reinterpret_cast<const char*>(bytes), n);
  }
  if (!recoder.End()) {
    r.refused = true;
    r.refusal = recoder.refusal();
  }
  return r;
}

TEST(RecodeTest, EachCharacterBecomesItsFormInTheOtherSet) {
  struct Case {
    Recoding recoding;
    std::string in, out;
  };
  const Case cases[] = {
      // ASCII, control codes among it, as it stands either way.
      {kRecodeUtf8ToCp437, "\x01\x1b[0m\t\x7f~", "\x01\x1b[0m\t\x7f~"},
      {kRecodeCp437ToUtf8, "\x01\x1b[0m\t\x7f~", "\x01\x1b[0m\t\x7f~"},
      // The upper half by the table, no look-alikes: ß is E1h, µ E6h, the
      // no-break space FFh.
      {kRecodeUtf8ToCp437, "caf\xc3\xa9 \xe2\x95\x90\xe2\x96\x88", "caf\x82 \xcd\xdb"},
      {kRecodeUtf8ToCp437, "\xc3\x9f\xc2\xb5\xc2\xa0\xc3\x87", "\xe1\xe6\xff\x80"},
      {kRecodeCp437ToUtf8, "caf\x82 \xcd\xdb", "caf\xc3\xa9 \xe2\x95\x90\xe2\x96\x88"},
      {kRecodeCp437ToUtf8, "\xe1\xe6\xff\x80\x9e", "\xc3\x9f\xc2\xb5\xc2\xa0\xc3\x87\xe2\x82\xa7"},
      {kRecodeNone, "\xc3\xa9\xff\x80", "\xc3\xa9\xff\x80"},
  };
  for (const Case& c : cases) {
    const Result r = Recode(c.in, c.recoding);
    EXPECT_FALSE(r.refused) << c.in;
    EXPECT_EQ(r.out, c.out) << c.in;
  }
  // Every byte of code page 437 and back.
  std::string every;
  for (int b = 1; b < 256; b++) every += static_cast<char>(b);
  const Result utf8 = Recode(every, kRecodeCp437ToUtf8);
  EXPECT_EQ(Recode(utf8.out, kRecodeUtf8ToCp437).out, every);
}

TEST(RecodeTest, WhatCodePage437CannotHoldIsRefused) {
  struct Case {
    std::string in;
    Unrecodable::Kind kind;
    char32_t c;
    std::string bytes;  // of a sequence that is no UTF-8
  };
  const Case cases[] = {
      {"\xe2\x82\xac", Unrecodable::kNoForm, U'€', ""},
      {"\xce\xb2", Unrecodable::kNoForm, U'β', ""},      // no look-alike for ß
      {"\xe2\x98\xba", Unrecodable::kNoForm, U'☺', ""},  // the glyph of 01h
      {"\xe2\x8c\x82", Unrecodable::kNoForm, U'⌂', ""},  // the glyph of 7Fh
      {"\xc2\x85", Unrecodable::kNoForm, 0x85, ""},
      {"\xf0\x9f\x98\x80", Unrecodable::kNoForm, 0x1F600, ""},
      {"\xff", Unrecodable::kNotUtf8, 0, "\xff"},
      {"\x80", Unrecodable::kNotUtf8, 0, "\x80"},
      {"\xc0\xaf", Unrecodable::kNotUtf8, 0, "\xc0"},          // overlong
      {"\xed\xa0\x80", Unrecodable::kNotUtf8, 0, "\xed\xa0"},  // a surrogate
      {"\xc3(", Unrecodable::kNotUtf8, 0, "\xc3"},
      {"\xe2\x95", Unrecodable::kNotUtf8, 0, "\xe2\x95"},  // cut by the line's end
  };
  for (const Case& c : cases) {
    const Result r = Recode("ok " + c.in + " more", kRecodeUtf8ToCp437);
    const Result at_end = Recode(c.in, kRecodeUtf8ToCp437);
    for (const Result* result : {&r, &at_end}) {
      ASSERT_TRUE(result->refused) << c.in;
      EXPECT_EQ(result->refusal.kind, c.kind) << c.in;
      if (c.kind == Unrecodable::kNoForm) {
        EXPECT_EQ(result->refusal.c, c.c) << c.in;
      }
      EXPECT_EQ(
          std::string(reinterpret_cast<const char*>(result->refusal.bytes), result->refusal.length),
          c.bytes)
          << c.in;
    }
  }
}

TEST(RecodeTest, FindsTheFirstHighByteAnywhere) {
  for (uint32_t length : {0u, 1u, 15u, 16u, 17u, 40u}) {
    for (uint32_t from = 0; from <= length && from < 5; from++) {
      for (uint32_t high = from; high <= length; high++) {
        std::string bytes(length, 'a');
        if (high < length) bytes[high] = '\x80';
        if (high + 1 < length) bytes[high + 1] = '\xff';
        EXPECT_EQ(FindHighByte(reinterpret_cast<const uint8_t*>(bytes.data()), from, length), high)
            << length << " " << from << " " << high;
      }
    }
  }
}

TEST(RecodeTest, Utf8BeyondAsciiIsJudgedUpToACtrlZ) {
  struct Case {
    std::string text;
    bool utf8;
  };
  const Case cases[] = {
      {"plain ASCII\r\n", false},
      {"caf\xc3\xa9\r\n", true},
      {"\xe2\x95\x90\xe2\x95", true},  // a character cut by the end of the block
      {"caf\x82\r\n", false},          // code page 437
      {"caf\xc3\xa9 \xff", false},
      {"plain\x1a\xc3\xa9", false},  // behind the Ctrl-Z: a SAUCE record
      {"caf\xc3\xa9\x1a\xff", true},
      {"caf\xc3\x1a", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUtf8BeyondAscii(reinterpret_cast<const uint8_t*>(c.text.data()),
                                static_cast<uint32_t>(c.text.size())),
              c.utf8)
        << c.text;
  }
}

}  // namespace
