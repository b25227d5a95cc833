#include "batch/options.h"

#include <gtest/gtest.h>

namespace batch {
namespace {

// What a command line that is no usage error sets.
TEST(OptionsTest, AStyleAndItsOptions) {
  Options o;
  ASSERT_EQ(ParseOptions({"-pl", "-v", "--unix", "-e", "bas", "a.txt", "-"}, &o), "");
  EXPECT_EQ(o.prefix, "WriteLn('");
  EXPECT_EQ(o.suffix, "');");
  EXPECT_EQ(o.escaping, kEscapePascal);
  EXPECT_EQ(o.extension, ".bas");
  EXPECT_TRUE(o.verbose);
  EXPECT_EQ(o.rule, kLinesUnix);
  EXPECT_EQ(o.files, (std::vector<std::string>{"a.txt", "-"}));

  ASSERT_EQ(ParseOptions({"--raw", "-SFL", "a.txt"}, &o), "");
  EXPECT_EQ(o.prefix, "FDputln \"");
  EXPECT_EQ(o.escaping, kEscapeNone);
  EXPECT_EQ(o.extension, ".pps");
  EXPECT_EQ(o.rule, kLinesDetect);

  // -U takes the next two arguments, whatever they look like, and never
  // escapes; standard input alone needs no name for its output.
  ASSERT_EQ(ParseOptions({"-u", "-o", "--", "-"}, &o), "");
  EXPECT_EQ(o.prefix, "-o");
  EXPECT_EQ(o.suffix, "--");
  EXPECT_EQ(o.escaping, kEscapeNone);
  EXPECT_EQ(o.files, (std::vector<std::string>{"-"}));

  // After --, and only there, a file may start with a dash; a later -- is
  // a file.
  ASSERT_EQ(ParseOptions({"-S", "--", "-v", "--"}, &o), "");
  EXPECT_EQ(o.files, (std::vector<std::string>{"-v", "--"}));
  ASSERT_EQ(ParseOptions({"-S", "a", "--", "-v"}, &o), "");
  EXPECT_EQ(o.files, (std::vector<std::string>{"a", "-v"}));

  ASSERT_EQ(ParseOptions({"-S", "--help", "x"}, &o), "");
  EXPECT_EQ(o.action, Action::kHelp);
}

TEST(OptionsTest, UsageErrorsNameWhatIsWrong) {
  const std::string long_string(256, 'x');
  struct Case {
    std::vector<std::string> args;
    const char* error;
  };
  for (const Case& c : {
           Case{{"-U", long_string, "", "-e", "x", "a"},
                "the prefix and the suffix of -U are at most 255 bytes each"},
           Case{{"-S", "-e", "a/b", "a"}, "the extension of -e holds no folder separator"},
           Case{{"-S", "-e", "x", "-e", "y", "a"}, "give -e once"},
           Case{{"-S", "-o", "x", "-o", "y", "a"}, "give -o once"},
           Case{{"-S", "-o", "", "a"}, "-o takes a file name"},
           Case{{"-S", "--dos", "--dos", "a"}, ""},
       }) {
    Options o;
    EXPECT_EQ(ParseOptions(c.args, &o), c.error) << c.error;
  }
}

}  // namespace
}  // namespace batch
