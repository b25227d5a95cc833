// lindra-batch.exe under Wine: the bytes of the POSIX lindra-batch on the
// same inputs, failures file by file, the outputs it refuses, and an
// output put in place only when it is complete.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "wine_session.h"

namespace e2e {
namespace {

// Every style, escaped and raw, by each line-end rule: the POSIX program's
// bytes, and its -v lines with Windows' line ends.
TEST(ExeBatchTest, EveryStyleWritesThePosixProgramsBytes) {
  std::string every;
  for (int b = 0; b < 256; b++) {
    if (b != 0x1A) every += static_cast<char>(b);
  }
  const std::string input =
      "it's \"q\"\x1b[0m\r\n" + every + "\nlone\rcr\r\n" + std::string(300, '\'') + "\r\nlast";
  const std::vector<std::vector<std::string>> cases = {
      {"-P"},
      {"-PL", "--unix"},
      {"-S", "--dos"},
      {"-SL"},
      {"-SF", "--raw"},
      {"-SFL", "--raw", "--dos"},
      {"-U", "<'", "\">", "-e", "out"},
  };
  for (const std::vector<std::string>& style : cases) {
    Folder exe_folder, posix_folder;
    for (const Folder* f : {&exe_folder, &posix_folder}) f->Write("in.txt", input);
    std::vector<std::string> args = style;
    args.insert(args.end(), {"-v", "-o", "out.txt", "in.txt"});
    const Piped exe = RunBatchExePiped(exe_folder, args);
    const Piped posix = RunPosixBatchPiped(posix_folder, args);
    EXPECT_EQ(exe.code, 0) << style[0] << exe.err;
    EXPECT_EQ(exe_folder.Read("out.txt"), posix_folder.Read("out.txt")) << style[0];
    std::string want;
    for (char c : posix.err) want += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(exe.err, want) << style[0];
    EXPECT_EQ(FilesOf(exe_folder), (std::vector<std::string>{"in.txt", "out.txt"}));
  }
}

TEST(ExeBatchTest, StandardStreamsAndOutputNames) {
  Folder folder;
  folder.Write("notes.txt", "a\r\n");
  Piped run = RunBatchExePiped(folder, {"-PL", "-"}, "it's\n");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "WriteLn('it''s');\r\n");
  run = RunBatchExePiped(folder, {"-SL", "-e", "bas", "notes.txt"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(folder.Read("notes.bas"), "Println \"a\"\r\n");
  run = RunBatchExePiped(folder, {"-SL", "notes.txt"});
  EXPECT_EQ(folder.Read("notes.pps"), "Println \"a\"\r\n");
  // A second run replaces the output whole, and leaves nothing beside it.
  folder.Write("notes.txt", "b\r\n");
  run = RunBatchExePiped(folder, {"-SL", "notes.txt"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(folder.Read("notes.pps"), "Println \"b\"\r\n");
  EXPECT_EQ(FilesOf(folder), (std::vector<std::string>{"notes.bas", "notes.pps", "notes.txt"}));
}

TEST(ExeBatchTest, ManyFilesWithOneFailingInTheMiddle) {
  Folder folder;
  folder.Write("a.txt", "a\n");
  folder.Write("c.txt", "c\n");
  const Piped run = RunBatchExePiped(folder, {"-SL", "a.txt", "missing.txt", "c.txt"});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err.rfind("lindra-batch: missing.txt: ", 0), 0u) << run.err;
  EXPECT_EQ(folder.Read("a.pps"), "Println \"a\"\r\n");
  EXPECT_EQ(folder.Read("c.pps"), "Println \"c\"\r\n");
}

// An input of the run, by its name or another (a link), and standard
// output redirected to the file: refused with 5, left as they were.
TEST(ExeBatchTest, AnOutputThatIsHeldIsRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string stdout_file;
  };
  const Case cases[] = {
      {{"-SL", "a.txt", "a.pps"}, ""},
      {{"-SL", "-o", "hard.pps", "a.txt"}, ""},
      {{"-SL", "-o", "A.TXT", "a.txt"}, ""},
      {{"-SL", "-o", "a.txt.", "a.txt"}, ""},
      {{"-SL", "-o", "out.pps", "a.txt"}, "out.pps"},
  };
  for (const Case& c : cases) {
    Folder folder;
    folder.Write("a.txt", "a\n");
    folder.Write("a.pps", "keep\n");
    folder.Write("out.pps", "keep\n");
    link(folder.Path("a.txt").c_str(), folder.Path("hard.pps").c_str());
    const Piped run = RunBatchExePiped(folder, c.args, "", c.stdout_file);
    EXPECT_NE(run.code, 0) << c.args[c.args.size() - 2];
    EXPECT_NE(run.err, "") << c.args[c.args.size() - 2];
    EXPECT_EQ(folder.Read("a.txt"), "a\n");
    EXPECT_EQ(folder.Read("a.pps"), "keep\n");
    // As `> out.pps` would, the redirection itself empties it.
    EXPECT_EQ(folder.Read("out.pps"), c.stdout_file.empty() ? "keep\n" : "");
    EXPECT_EQ(FilesOf(folder), (std::vector<std::string>{"a.pps", "a.txt", "hard.pps", "out.pps"}));
  }
}

// Standard output that is the input, redirected to it by its name or by a
// link (which empties it): refused as an output file would be, by the same
// rule (Wine gives the redirected stream no volume).
TEST(ExeBatchTest, StandardOutputThatIsTheInputIsRefused) {
  for (const char* stdout_file : {"a.txt", "hard.txt"}) {
    Folder folder;
    folder.Write("a.txt", "a\n");
    link(folder.Path("a.txt").c_str(), folder.Path("hard.txt").c_str());
    const Piped run = RunBatchExePiped(folder, {"-SL", "-o", "-", "a.txt"}, "", stdout_file);
    EXPECT_EQ(run.code, 5) << stdout_file;
    EXPECT_EQ(run.err, "lindra-batch: standard output: the output is the input file\r\n")
        << stdout_file;
  }
}

// Two inputs whose output is one file, by its name or by another letter
// case, and one input named twice: the first writes it, the later ones are
// refused and named, the others go on.
TEST(ExeBatchTest, AnOutputThatTheRunHasWrittenIsRefused) {
  Folder folder;
  folder.Write("a.txt", "a\n");
  folder.Write("a.ans", "other\n");
  folder.Write("A.BAS", "upper\n");
  folder.Write("c.txt", "c\n");
  const Piped run =
      RunBatchExePiped(folder, {"-SL", "-e", ".pps", "a.txt", "a.ans", "A.BAS", "c.txt", "a.txt"});
  EXPECT_EQ(run.code, 5);
  EXPECT_EQ(run.err,
            "lindra-batch: a.ans: a.pps: the output is already written by this run\r\n"
            "lindra-batch: A.BAS: A.pps: the output is already written by this run\r\n"
            "lindra-batch: a.txt: a.pps: the output is already written by this run\r\n");
  EXPECT_EQ(folder.Read("a.pps"), "Println \"a\"\r\n");
  EXPECT_EQ(folder.Read("c.pps"), "Println \"c\"\r\n");
  EXPECT_EQ(FilesOf(folder),
            (std::vector<std::string>{"A.BAS", "a.ans", "a.pps", "a.txt", "c.pps", "c.txt"}));
}

// A read-only file is not replaced, though its folder would let a new file
// take its place.
TEST(ExeBatchTest, AReadOnlyOutputIsLeftAsItWas) {
  Folder folder;
  folder.Write("a.txt", "a\n");
  folder.Write("a.pps", "old\n");
  chmod(folder.Path("a.pps").c_str(), 0444);
  const Piped run = RunBatchExePiped(folder, {"-SL", "a.txt"});
  EXPECT_EQ(run.code, 5);
  EXPECT_EQ(run.err.rfind("lindra-batch: a.pps: ", 0), 0u) << run.err;
  EXPECT_EQ(folder.Read("a.pps"), "old\n");
  EXPECT_EQ(FilesOf(folder), (std::vector<std::string>{"a.pps", "a.txt"}));
}

// A standard stream that is closed ended the program with 6 (invalid
// handle, which no exit code stands for) or, for standard input, with 1 (as
// a usage error): it is the POSIX program's I/O error, 162.
TEST(ExeBatchTest, AClosedStandardStreamEndsWith162AsOnPosix) {
  const struct {
    std::vector<std::string> args;
    const char* redirections;
    const char* told;
  } cases[] = {
      {{"-SL", "-"}, "<&-", "-"},
      {{"-SL", "-o", "out.pps", "-"}, "<&-", "-"},
      {{"-SL", "-"}, "<in.txt >&-", "standard output"},
      {{"-SL", "-o", "-", "in.txt"}, ">&-", "standard output"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.redirections);
    Folder folder;
    folder.Write("in.txt", "a\n");
    const Piped run = RunBatchExeRedirected(folder, c.args, c.redirections);
    EXPECT_EQ(run.code, 162) << run.err;
    EXPECT_EQ(run.err.rfind(std::string("lindra-batch: ") + c.told + ": ", 0), 0u) << run.err;
    EXPECT_FALSE(folder.Exists("out.pps"));
  }
}

TEST(ExeBatchTest, UsageErrorsEndWithOne) {
  Folder folder;
  folder.Write("a.txt", "a\n");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"-X", "a.txt"}, {"-U", "<", ">", "a.txt"}, {"-SL", "-o", "x", "a.txt", "a.txt"}}) {
    const Piped run = RunBatchExePiped(folder, args);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("usage: lindra-batch STYLE"), std::string::npos) << run.err;
  }
  EXPECT_EQ(FilesOf(folder), (std::vector<std::string>{"a.txt"}));
  const Piped help = RunBatchExePiped(folder, {"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_EQ(help.out.rfind("usage: lindra-batch STYLE", 0), 0u);
  // A full standard output takes no usage: told, and no success.
  const Piped full = RunBatchExePiped(folder, {"--help"}, "", "/dev/full");
  EXPECT_EQ(full.code, 101);
  EXPECT_EQ(full.err.rfind("lindra-batch: standard output: ", 0), 0u) << full.err;
}

}  // namespace
}  // namespace e2e
