// lindra-batch's command line as the usual tools take theirs: the style and
// the options in any order, before or after the files, no file for a
// filter, -h, and names in its messages shown as lindra shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_run.h"
#include "program.h"

namespace batch_test {
namespace {

using e2e::Folder;
using e2e::Piped;

// -e names the extension whether it comes before the style or after it; a
// file that the user did not name is never written.
TEST(CommandLineTest, TheExtensionOfDashEWhereverTheStyleStands) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"-e", "asc", "-sfl", "notes.txt"},
                                             {"-sfl", "-e", "asc", "notes.txt"},
                                             {"notes.txt", "-e", "asc", "-sfl"}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    Folder folder;
    folder.Write("notes.txt", "a\r\n");
    folder.Write("notes.pps", "kept\r\n");
    const Piped run = RunBatch(folder, args);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(folder.Read("notes.asc"), "FDputln \"a\"\r\n");
    EXPECT_EQ(folder.Read("notes.pps"), "kept\r\n");
  }
}

// Options after the files, and between them; after -- every argument is a
// file.
TEST(CommandLineTest, OptionsAfterTheFilesUpToTheDashes) {
  Folder folder;
  folder.Write("notes.txt", "1\n2\n");
  folder.Write("b.txt", "b\r\n");
  Piped run = RunBatch(folder, {"notes.txt", "-SL", "-v"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "notes.txt -> notes.pps: 2 lines, LF\n");
  EXPECT_EQ(folder.Read("notes.pps"), "Println \"1\"\r\nPrintln \"2\"\r\n");
  run = RunBatch(folder, {"notes.txt", "-e", "inc", "b.txt", "-P"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(folder.Read("notes.inc"), "Write('1');\r\nWrite('2');\r\n");
  EXPECT_EQ(folder.Read("b.inc"), "Write('b');\r\n");
  // -v after -- is a file, which is not there.
  run = RunBatch(folder, {"b.txt", "-S", "--", "-v"});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err, "lindra-batch: -v: No such file or directory\n");
  EXPECT_EQ(folder.Read("b.pps"), "Print \"b\"\r\n");
}

// No file: standard input to standard output, as with -, and nothing
// written in the folder; -o names the output, and the options may follow.
TEST(CommandLineTest, NoFileIsAFilter) {
  Folder folder;
  RunSetup keys;
  keys.keys = "it's\n\"q\"\n";
  Piped run = RunBatch(folder, {"-PL"}, keys);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "WriteLn('it''s');\r\nWriteLn('\"q\"');\r\n");
  run = RunBatch(folder, {"-U", "<", ">"}, keys);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "<it's>\r\n<\"q\">\r\n");
  EXPECT_FALSE(folder.Exists("-.pps"));
  run = RunBatch(folder, {"-o", "keys.pps", "-SL", "-v"}, keys);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(folder.Read("keys.pps"), "Println \"it's\"\r\nPrintln \"\"\"q\"\"\"\r\n");
}

// -h is --help, which names an output by an example.
TEST(CommandLineTest, DashHIsHelpWhichShowsAnOutputsName) {
  Folder folder;
  folder.Write("notes.txt", "a\n");
  const Piped help = RunBatch(folder, {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("notes.txt -> notes.pps"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("notes.txt -> notes.inc"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("FILE.pps"), std::string::npos) << help.out;
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"-h"}, {"-SL", "notes.txt", "-h"}}) {
    const Piped run = RunBatch(folder, args);
    EXPECT_EQ(run.code, 0) << args.back();
    EXPECT_EQ(run.err, "") << args.back();
    EXPECT_EQ(run.out, help.out) << args.back();
  }
  EXPECT_FALSE(folder.Exists("notes.pps"));
}

// A name that would turn the message around (U+202E) or, after a byte C0h
// that starts no character, hold an 8-bit CSI (9Bh) is shown by its bytes,
// by lindra-batch on a missing file and by lindra on a refused line of its
// keys alike.
TEST(CommandLineTest, BothProgramsShowANameByTheSameRule) {
  struct Case {
    std::string name, shown;
    std::string output_shown;  // of its output under -e out
    std::string reason;        // of lindra's refusal
  };
  const Case cases[] = {
      {"a\xE2\x80\xAEtxt.exe", "a\\xE2\\x80\\xAEtxt.exe", "a\\xE2\\x80\\xAEtxt.out",
       "U+202E has no code page 437 form"},
      {"\xC0\x9B"
       "31mX",
       "\\xC0\\x9B31mX", "\\xC0\\x9B31mX.out", "\\xC0 is not UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Folder folder;
    Piped run = RunBatch(folder, {"-SL", c.name});
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "lindra-batch: " + c.shown + ": No such file or directory\n");
    // Given and converted: the -v line shows the input and the output alike.
    folder.Write(c.name, "x\n");
    run = RunBatch(folder, {"-SL", "-v", "-e", "out", c.name});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.err, c.shown + " -> " + c.output_shown + ": 1 line, LF\n");
    RunSetup keys;
    keys.keys = c.name + "\nout.pps\n";
    run = RunProgram(folder, e2e::LindraCommand({"-SL"}), keys);
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.err,
              "lindra: keys, line 1: \"" + c.shown + "\": " + c.reason + "; no file was written\n");
  }
}

}  // namespace
}  // namespace batch_test
