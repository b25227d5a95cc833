/*
 * Checks the lookup of styles by option, the comparison beneath it and the upper-casing that the
 * comparison rests on.
 */
#include "runtime/styles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Passes the size along, so the case of -S with a NUL behind it reaches FindStyle as three bytes.
const BuiltInStyle* Find(const std::string& option) {
  return FindStyle(reinterpret_cast<const uint8_t*>(option.data()),
                   static_cast<uint32_t>(option.size()));
}

TEST(StylesTest, AnOptionNamesItsStyleInAnyLetterCaseAndNothingElseDoes) {
  struct Case {
    std::string option;
    const char* named;  // nullptr: none
  } cases[] = {
      {"-P", "-P"},
      {"-pl", "-PL"},
      {"-s", "-S"},
      {"-Sl", "-SL"},
      {"-sF", "-SF"},
      {"-sfL", "-SFL"},
      {"", nullptr},
      {"-", nullptr},
      {"-SFLX", nullptr},
      {"-SL ", nullptr},
      {"--S", nullptr},
      {"-U", nullptr},
      {"-S\x82", nullptr},
      // Only a-z are raised: -P with each byte 20h lower names nothing.
      {"\x0d\x30", nullptr},
      {std::string("-S\0", 3), nullptr},
  };
  for (const Case& c : cases) {
    const BuiltInStyle* style = Find(c.option);
    if (c.named == nullptr) {
      EXPECT_EQ(style, nullptr) << c.option;
    } else {
      // Must be an ASSERT: it leaves the test before a null style is dereferenced below.
      ASSERT_NE(style, nullptr) << c.option;
      EXPECT_STREQ(style->option, c.named);
    }
  }
  // FindStyle knows no -U, so this option is matched directly.
  for (const char* user : {"-U", "-u"}) {
    EXPECT_TRUE(MatchesOption(reinterpret_cast<const uint8_t*>(user), 2, kUserStyleOption));
  }
  // A byte too many fails inside the loop of MatchesOption, a byte too few at its last test.
  EXPECT_FALSE(MatchesOption(reinterpret_cast<const uint8_t*>("-UX"), 3, kUserStyleOption));
  EXPECT_FALSE(MatchesOption(reinterpret_cast<const uint8_t*>("-"), 1, kUserStyleOption));
}

TEST(StylesTest, UpperCaseRaisesOnlyTheLettersAToZ) {
  // An int, because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int b = 0; b < 256; b++) {
    const int want = b >= 'a' && b <= 'z' ? b - 0x20 : b;
    EXPECT_EQ(UpperCase(static_cast<uint8_t>(b)), want) << b;
  }
}

}  // namespace
