/*
 * Checks that encoding appends to a string, and how a code page 437 name converts.
 */
#include "platform/hosted/utf8_text.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(Utf8TextTest, AppendsToWhatIsThere) {
  std::string out = "x";
  AppendUtf8(U'ß', out);
  // D800h is a surrogate and no character, so the bytes of U+FFFD follow.
  AppendUtf8(0xD800, out);
  EXPECT_EQ(out, "x\xC3\x9F\xEF\xBF\xBD");
}

TEST(Utf8TextTest, NameToUtf8) {
  const uint8_t name[] = {'R', 'E', 0x84, 'D', '.', 0xE1, 0x7E};
  EXPECT_EQ(Cp437NameToUtf8(name, sizeof name),
            "RE\xC3\xA4"
            "D.\xC3\x9F~");
  EXPECT_EQ(Cp437NameToUtf8(name, 2), "RE");
  EXPECT_EQ(Cp437NameToUtf8(name, 0), "");
}

}  // namespace
}  // namespace host
