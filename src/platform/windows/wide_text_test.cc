/*
 * Checks both conversions on names from the hosted side, on characters of one to four UTF-8 bytes,
 * and on broken input.
 */
#include "platform/windows/wide_text.h"

#include <gtest/gtest.h>

#include "platform/hosted/utf8_text.h"

namespace host {
namespace {

// A name as Windows gets it: the hosted UTF-8 name, as UTF-16.
TEST(WideTextTest, NamesKeepAsciiAndShowTheHighBytesAsTheirGlyphs) {
  // 0x82 must come out as U+00E9 and 0xC9 as U+2554, while the control byte 0x01 passes unchanged.
  const uint8_t name[] = {'R', 0x82, 'S', 'U', 'M', 0xC9, '.', 't', 'x', 't', 0x01};
  EXPECT_EQ(Utf8ToUtf16(Cp437NameToUtf8(name, sizeof name)), u"R\u00E9SUM\u2554.txt\x01");
}

TEST(WideTextTest, Utf16AndUtf8BothWays) {
  EXPECT_EQ(Utf16ToUtf8(u"a\u00E9\u2500\U0001F600"), "a\u00E9\u2500\U0001F600");
  EXPECT_EQ(Utf8ToUtf16("a\u00E9\u2500\U0001F600"), u"a\u00E9\u2500\U0001F600");
}

TEST(WideTextTest, BrokenFormsBecomeTheReplacementCharacter) {
  EXPECT_EQ(Utf16ToUtf8(std::u16string(u"a") + char16_t(0xD800) + u"b"), "a\uFFFDb");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\uFFFD");
  // The literal is split because the hex escape would otherwise take in the b as a further digit.
  EXPECT_EQ(Utf8ToUtf16("a\xFF"
                        "b"),
            u"a\uFFFDb");
  EXPECT_EQ(Utf8ToUtf16("a\xC3"
                        "b"),
            u"a\uFFFDb");  // cut short: b is kept
  EXPECT_EQ(Utf8ToUtf16("a\xE2\x94"), u"a\uFFFD");
}

}  // namespace
}  // namespace host
