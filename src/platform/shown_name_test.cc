/*
 * Checks the shown form of names byte for byte, in UTF-8 and in code page 437. Both tests go
 * through one helper, which collects the output in a string and checks its length against
 * ShownMost on the way. The UTF-8 cases sit in a table of input and expected text, with neighbours
 * of the escaped ranges among them to pin where escaping starts and stops.
 */
#include "platform/shown_name.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

std::string Shown(const std::string& name, NameText text = NameText::kUtf8) {
  std::string shown;
  // PutShownByte is a plain function pointer, so the lambda can capture nothing and reaches the
  // string through context.
  ShowName(
      reinterpret_cast<const uint8_t*>(name.data()), static_cast<uint32_t>(name.size()), text,
      [](void* context, uint8_t b) { static_cast<std::string*>(context)->push_back(char(b)); },
      &shown);
  // The bound is met exactly when each byte is escaped: the 3 bytes E2 80 AA become 12. EXPECT,
  // not ASSERT, as a fatal assertion cannot stand in a function that returns a value.
  EXPECT_LE(shown.size(), ShownMost(static_cast<uint32_t>(name.size()))) << name;
  return shown;
}

TEST(ShowNameTest, EachClassOfByteAndCharacter) {
  struct Case {
    const char* what;
    // A std::string, so that a name can hold a 00h byte; that case gives its length, 11, as the
    // literal would otherwise end at the 00h.
    std::string name;
    // Here "\\x" is the visible escape and "\x" a raw byte that is kept.
    std::string shown;
  };
  // Some literals are split because a hex escape takes in each hex digit after it: "\x82a" would
  // be one escape. In E2 E2 82 AC the second E2 cuts the first short, so the first is escaped and
  // the second is decoded again as the start of a character.
  const Case cases[] = {
      {"plain ASCII, blanks and quotes", "a b-\"'.txt", "a b-\"'.txt"},
      {"C0 codes", std::string("a\0b\x01\t\n\r\x1b[2J", 11), "a\\x00b\\x01\\x09\\x0A\\x0D\\x1B[2J"},
      {"DEL", "a\x7f", "a\\x7F"},
      {"C1 controls as bytes alone", "\x80\x85\x9b\x9f", "\\x80\\x85\\x9B\\x9F"},
      {"C1 controls as U+0080 to U+009F",
       "\xc2\x80\xc2\x9b"
       "2J\xc2\x9f",
       "\\xC2\\x80\\xC2\\x9B2J\\xC2\\x9F"},
      {"letters of two, three and four bytes kept, with 80h-9Fh inside",
       "\xc2\xa0\xc3\xa9\xc4\x80\xe2\x82\xac\xf0\x9f\x98\x80",
       "\xc2\xa0\xc3\xa9\xc4\x80\xe2\x82\xac\xf0\x9f\x98\x80"},
      {"zero-width characters and direction marks", "\xe2\x80\x8b\xe2\x80\x8f",
       "\\xE2\\x80\\x8B\\xE2\\x80\\x8F"},
      {"their neighbours kept", "\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xa9\xe2\x80\xaf",
       "\xe2\x80\x8a\xe2\x80\x90\xe2\x80\xa9\xe2\x80\xaf"},
      {"the right-to-left override", "a\xe2\x80\xaetxt.exe", "a\\xE2\\x80\\xAEtxt.exe"},
      {"embeddings", "\xe2\x80\xaa", "\\xE2\\x80\\xAA"},
      {"isolates, first and last", "\xe2\x81\xa6\xe2\x81\xa9", "\\xE2\\x81\\xA6\\xE2\\x81\\xA9"},
      {"beside the isolates", "\xe2\x81\xa5\xe2\x81\xaa", "\xe2\x81\xa5\xe2\x81\xaa"},
      {"the byte order mark", "\xef\xbb\xbfin.txt", "\\xEF\\xBB\\xBFin.txt"},
      {"Latin-1, no UTF-8", "new\xe9.txt", "new\\xE9.txt"},
      {"a stray continuation byte", "\x80z", "\\x80z"},
      {"a sequence cut by the name's end", "a\xe2\x82", "a\\xE2\\x82"},
      {"a sequence cut by a character",
       "\xe2\x82"
       "a\xc3\xa9",
       "\\xE2\\x82a\xc3\xa9"},
      {"a sequence cut by another", "\xe2\xe2\x82\xac", "\\xE2\xe2\x82\xac"},
      {"C0h, which starts no character, then 9Bh",
       "\xc0\x9b"
       "31mX",
       "\\xC0\\x9B31mX"},
      {"an overlong form", "\xe0\x80\xaf", "\\xE0\\x80\\xAF"},
      {"an overlong slash", "\xc1\xaf", "\\xC1\\xAF"},
      {"a surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"no lead byte at all", "\xf8\xff", "\\xF8\\xFF"},
      {"the last character there is", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.name), c.shown) << c.what;
}

// Code page 437 (DOS): 80h-FFh are letters and signs, and only the control
// codes are escaped.
TEST(ShowNameTest, CodePage437EscapesOnlyControlCodes) {
  // 9Bh would be escaped as a lone byte in UTF-8 text; here it stays.
  EXPECT_EQ(Shown("r\x82sum\x82\x9b\xc0\xff.txt", NameText::kCp437),
            "r\x82sum\x82\x9b\xc0\xff.txt");
  EXPECT_EQ(Shown("a\x1b[2J\x7f", NameText::kCp437), "a\\x1B[2J\\x7F");
}

}  // namespace
}  // namespace platform
