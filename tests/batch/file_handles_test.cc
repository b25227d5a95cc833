// lindra-batch's files on the host's file handles, end to end: how a
// failure of an input is told, standard output checked as every output is,
// and an output that a limit cuts short, in a file or on standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_run.h"

namespace batch_test {
namespace {

using e2e::Folder;
using e2e::Piped;

// An input that opens but cannot be read (the process's own memory, whose
// first page is not mapped): its line names it once, and no output is
// left, neither the file nor its temporary one; standard output gets
// nothing.
TEST(FileHandlesTest, AnInputThatFailsToReadIsNamedOnce) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-SL", "-o", "out.pps", "/proc/self/mem"},
        std::vector<std::string>{"-SL", "-o", "-", "/proc/self/mem"}}) {
    Folder folder;
    const Piped run = RunBatch(folder, args);
    EXPECT_EQ(run.code, 162) << args[2];
    EXPECT_EQ(run.err, "lindra-batch: /proc/self/mem: Input/output error\n") << args[2];
    EXPECT_EQ(run.out, "") << args[2];
    EXPECT_TRUE(FilesOf(folder).empty()) << args[2];
  }
}

// Standard output as the output is refused where it is a store that the
// program reads, as an output file is: the input itself (the line says so
// as it does for a file), another input of the run, or standard input's
// file.
TEST(FileHandlesTest, StandardOutputIsCheckedAsEveryOutputIs) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input_file, output_file;
    int code;
    std::string err;
  };
  const Case cases[] = {
      {"the input",
       {"-SL", "-o", "-", "a.txt"},
       "",
       "a.txt",
       5,
       "lindra-batch: standard output: the output is the input file\n"},
      {"the input by a hard link",
       {"-SL", "-o", "-", "a.txt"},
       "",
       "hard.txt",
       5,
       "lindra-batch: standard output: the output is the input file\n"},
      {"another input of the run",
       {"-SL", "-", "a.txt"},
       "b.txt",
       "a.txt",
       5,
       "lindra-batch: standard output: the output is one of the run's inputs\n"},
      {"standard input's file, the input",
       {"-SL", "-"},
       "a.txt",
       "a.txt",
       5,
       "lindra-batch: standard output: the output is the program's own standard input\n"},
      {"a file of its own", {"-SL", "-o", "-", "b.txt"}, "", "out.pps", 0, ""},
  };
  for (const Case& c : cases) {
    Folder folder;
    folder.Write("a.txt", "a\n");
    folder.Write("b.txt", "b\n");
    link(folder.Path("a.txt").c_str(), folder.Path("hard.txt").c_str());
    RunSetup setup;
    setup.input_file = c.input_file;
    setup.output_file = c.output_file;
    const Piped run = RunBatch(folder, c.args, setup);
    EXPECT_EQ(run.code, c.code) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
    if (c.code == 0) {
      EXPECT_EQ(folder.Read(c.output_file), "Println \"b\"\r\n") << c.what;
    }
  }
}

// A file size limit cuts the output short: told as the output's failure,
// on standard output as in a file, and a file is left as it was, with no
// temporary file beside it.  Many blocks, so that the writer's thread
// meets the failure.
TEST(FileHandlesTest, AnOutputCutShortByALimitIsTold) {
  std::string text;
  for (int i = 0; i < 40000; i++) text += "line " + std::to_string(i) + " of some length\n";
  for (const bool to_stdout : {false, true}) {
    Folder folder;
    folder.Write("in.txt", text);
    folder.Write("out.pps", "old\n");
    RunSetup setup;
    setup.max_file_size = 200 * 1024;
    if (to_stdout) setup.output_file = "std.pps";
    const Piped run = RunBatch(folder, {"-SL", "-o", to_stdout ? "-" : "out.pps", "in.txt"}, setup);
    EXPECT_EQ(run.code, 101) << to_stdout;
    EXPECT_EQ(run.err, std::string("lindra-batch: ") + (to_stdout ? "standard output" : "out.pps") +
                           ": File too large\n");
    EXPECT_EQ(folder.Read("out.pps"), "old\n");
    const std::vector<std::string> expected =
        to_stdout ? std::vector<std::string>{"in.txt", "out.pps", "std.pps"}
                  : std::vector<std::string>{"in.txt", "out.pps"};
    EXPECT_EQ(FilesOf(folder), expected) << to_stdout;
  }
}

}  // namespace
}  // namespace batch_test
