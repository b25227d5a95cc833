/*
 * Splits command tails set on a fake machine, comparing the count, then each parameter from 1, and
 * last the one past the end, which must be empty.
 */
#include "runtime/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/fake_pc.h"

namespace {

std::string Std(const String& s) {
  return std::string(reinterpret_cast<const char*>(s.text), s.length);
}

struct TailCase {
  std::string tail;
  std::vector<std::string> params;
};

TEST(CommandTailTest, SplitsAtEveryByteOfTwentyHexOrLess) {
  // Quotes are ordinary bytes and do not group, and 7Fh, 80h and FFh belong to a parameter. The
  // 127 z's check that a long run comes back whole.
  TailCase cases[] = {
      {"", {}},
      {"   \t\x01\x1f ", {}},
      {"\t  -S", {"-S"}},
      {"-SL foo bar", {"-SL", "foo", "bar"}},
      {"\"-P\"", {"\"-P\""}},
      {"a\x7f"
       "b\x80\xff c",
       {"a\x7f"
        "b\x80\xff",
        "c"}},
      {"x\x0dy\x0az", {"x", "y", "z"}},
      {std::string(127, 'z'), {std::string(127, 'z')}},
  };
  for (const TailCase& c : cases) {
    fake::Start().SetCommandTail(c.tail);
    ASSERT_EQ(CommandParamCount(), c.params.size()) << c.tail;
    for (size_t i = 0; i < c.params.size(); i++) {
      EXPECT_EQ(Std(CommandParam(static_cast<uint16_t>(i + 1))), c.params[i]);
    }
    EXPECT_EQ(Std(CommandParam(static_cast<uint16_t>(c.params.size() + 1))), "");
  }
}

}  // namespace
