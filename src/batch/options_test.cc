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

  // A long line's pieces take the style's statement that ends no line;
  // the character sets and --cut as given.
  ASSERT_EQ(ParseOptions({"-SFL", "--cp437", "--cut", "a"}, &o), "");
  EXPECT_EQ(o.piece_prefix, "FDput \"");
  EXPECT_EQ(o.recoding, kRecodeUtf8ToCp437);
  EXPECT_TRUE(o.cut);
  ASSERT_EQ(ParseOptions({"a", "--utf8", "-pl", "--utf8"}, &o), "");
  EXPECT_EQ(o.piece_prefix, "Write('");
  EXPECT_EQ(o.recoding, kRecodeCp437ToUtf8);
  EXPECT_FALSE(o.cut);

  ASSERT_EQ(ParseOptions({"-S", "--help", "x"}, &o), "");
  EXPECT_EQ(o.action, Action::kHelp);
}

// The style, -e and the other options in any order, before or after the
// files; the extension is -e's wherever it stands.
TEST(OptionsTest, AnyOrderBeforeTheDashes) {
  using Files = std::vector<std::string>;
  struct Case {
    std::vector<std::string> args;
    std::string prefix, extension;
    bool verbose;
    Files files;
  };
  const Case cases[] = {
      {{"-e", "asc", "-sfl", "notes.txt"}, "FDputln \"", ".asc", false, {"notes.txt"}},
      {{"-sfl", "-e", "asc", "notes.txt"}, "FDputln \"", ".asc", false, {"notes.txt"}},
      {{"-e", "", "-P", "notes.txt"}, "Write('", "", false, {"notes.txt"}},
      {{"notes.txt", "-SL", "-v"}, "Println \"", ".pps", true, {"notes.txt"}},
      {{"a", "-v", "b", "-e", ".x", "-S"}, "Print \"", ".x", true, {"a", "b"}},
      {{"-e", "out", "a", "-U", "<", ">"}, "<", ".out", false, {"a"}},
      // No file: standard input; a lone - is a file wherever it stands.
      {{"-SL"}, "Println \"", ".pps", false, {"-"}},
      {{"-v", "-P"}, "Write('", ".inc", true, {"-"}},
      {{"-", "-SL"}, "Println \"", ".pps", false, {"-"}},
      {{"-U", "<", ">"}, "<", "", false, {"-"}},
      // After --, every argument is a file, options and the style too.
      {{"-SL", "--", "-v", "-P", "--"}, "Println \"", ".pps", false, {"-v", "-P", "--"}},
      {{"a", "--", "-e", "-SL"}, "", "", false, {}},
  };
  for (const Case& c : cases) {
    Options o;
    const std::string error = ParseOptions(c.args, &o);
    if (c.prefix.empty()) {
      EXPECT_EQ(error, "no style given") << c.args[0];
      continue;
    }
    ASSERT_EQ(error, "") << c.args[0];
    EXPECT_EQ(o.prefix, c.prefix) << c.args[0];
    EXPECT_EQ(o.extension, c.extension) << c.args[0];
    EXPECT_EQ(o.verbose, c.verbose) << c.args[0];
    EXPECT_EQ(o.files, c.files) << c.args[0];
  }
}

// -j N and --jobs N: 0 is every processor, a number too large the most.
TEST(OptionsTest, Jobs) {
  struct Case {
    std::vector<std::string> args;
    unsigned jobs;
  };
  for (const Case& c : {Case{{"-SL", "a"}, 1}, Case{{"-SL", "-j", "4", "a", "b"}, 4},
                        Case{{"a", "--jobs", "0", "-SL"}, 0}, Case{{"-SL", "-j", "256"}, 256},
                        Case{{"-SL", "-j", "0004"}, 4}, Case{{"-SL", "-j", "257"}, kMostJobs},
                        Case{{"-SL", "-j", "99999999999999999999999"}, kMostJobs}}) {
    Options o;
    ASSERT_EQ(ParseOptions(c.args, &o), "") << c.args[2];
    EXPECT_EQ(o.jobs, c.jobs) << c.args[2];
  }
}

// -h and --help, also after the files; what comes after them is not read.
TEST(OptionsTest, HelpAnywhere) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"-h"},
                                             {"--help"},
                                             {"a.txt", "-h"},
                                             {"-SL", "a", "--help", "-X"},
                                             {"-h", "-SL", "-P"}}) {
    Options o;
    EXPECT_EQ(ParseOptions(args, &o), "") << args.back();
    EXPECT_EQ(o.action, Action::kHelp) << args.back();
  }
  // After -- it is a file.
  Options o;
  EXPECT_EQ(ParseOptions({"-SL", "--", "-h"}, &o), "");
  EXPECT_EQ(o.action, Action::kConvert);
  EXPECT_EQ(o.files, (std::vector<std::string>{"-h"}));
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
           Case{{"-S", "--cp437", "a", "--utf8"}, "give --cp437 or --utf8, not both"},
           Case{{"--utf8", "-S", "--cp437"}, "give --cp437 or --utf8, not both"},
           Case{{"-S", "a", "-P"}, "give one style only"},
           Case{{"-e", "x", "a"}, "no style given"},
           Case{{"a", "-X"}, "unknown option -X"},
           Case{{"-H", "a"}, "unknown option -H"},
           Case{{"-S", "a", "-o", "x"}, ""},
           Case{{"-S", "a", "b", "-o", "x"}, "-o takes one file only"},
           Case{{"-S", "-o", "x"}, ""},
           Case{{"-S", "-", "a", "-"}, "standard input (-) can be read once only"},
           Case{{"-U", "<", ">", "-", "a"}, "-U needs -e EXT or -o OUT to name its output"},
           Case{{"a", "-U", "<", ">"}, "-U needs -e EXT or -o OUT to name its output"},
           Case{{"-U", "<", ">", "-"}, ""},
           Case{{"-S", "a", "-j"}, "-j takes a number of jobs"},
           Case{{"-S", "-j", "x", "a"}, "-j takes a number of jobs"},
           Case{{"-S", "--jobs", "-1", "a"}, "--jobs takes a number of jobs"},
           Case{{"-S", "-j", "", "a"}, "-j takes a number of jobs"},
       }) {
    Options o;
    EXPECT_EQ(ParseOptions(c.args, &o), c.error) << c.error;
  }
}

}  // namespace
}  // namespace batch
