/*
 * Compares CommandTail with expected tails for empty, blank-bearing, non-ASCII and overlong
 * arguments. Blanks inside arguments come through unchanged.
 */
#include "platform/hosted/command_tail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

TEST(CommandTailTest, JoinsTheArgumentsAfterTheProgramName) {
  // Offsets into this string give the lengths near the limit: 200 - 75 leaves 125 bytes, and a
  // space and "x" make 127. From + 74 there are 126, so the space is the last byte kept.
  const std::string long_arg(200, 'a');
  const struct {
    std::vector<const char*> args;  // after the program's name
    std::string tail;
  } kCases[] = {
      {{}, ""},
      {{"-SL"}, "-SL"},
      {{"-p", "in.txt", "out.pas"}, "-p in.txt out.pas"},
      {{"a\tb", " c "}, "a\tb  c "},
      {{"", "x"}, " x"},
      {{"caf\xc3\xa9"}, "caf\xc3\xa9"},
      {{long_arg.c_str()}, std::string(127, 'a')},
      // Around the limit: 125 bytes and " x" fit exactly; one more is cut.
      {{long_arg.c_str() + 75, "x"}, std::string(125, 'a') + " x"},
      {{long_arg.c_str() + 75, "xy"}, std::string(125, 'a') + " x"},
      {{long_arg.c_str() + 74, "x"}, std::string(126, 'a') + " "},
      {{long_arg.c_str() + 73, "x"}, std::string(127, 'a')},
      {{long_arg.c_str(), "x", "y"}, std::string(127, 'a')},
  };
  for (const auto& c : kCases) {
    std::vector<const char*> argv = {"lindra"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Ends the list as a real argv does; the count passed below leaves this null out.
    argv.push_back(nullptr);
    EXPECT_EQ(c.tail, CommandTail(static_cast<int>(argv.size() - 1), argv.data()))
        << c.args.size() << " arguments";
  }
}

}  // namespace
}  // namespace host
