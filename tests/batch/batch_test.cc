// lindra-batch end to end: the bytes of every style, the line-end rules,
// the names of outputs, failures file by file, the outputs it refuses, a
// full disk, and its output compiled by Free Pascal (an interrupt:
// replace_test.cc).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "batch_run.h"

namespace batch_test {
namespace {

using e2e::Folder;
using e2e::Piped;

using Names = std::vector<std::string>;

Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Every style on a line that holds what each language must escape.
TEST(BatchTest, EveryStyleWritesItsExactBytes) {
  const std::string input = "it's \"q\"\x1b[0m\t\xE9\r\n\r\nplain\r\n";
  const std::string line = "it's \"q\"\x1b[0m\t\xE9";
  struct Case {
    std::vector<std::string> args;
    std::string output;  // of in.txt
    std::string name;    // the output's name
  };
  auto each = [](const std::string& prefix, const std::string& first, const std::string& suffix) {
    return prefix + first + suffix + "\r\n" + prefix + suffix + "\r\n" + prefix + "plain" + suffix +
           "\r\n";
  };
  const std::string pascal = "it''s \"q\"'#27'[0m'#9'\xE9";
  const std::string ppl = "it's \"\"q\"\"\x1b[0m\t\xE9";
  const Case cases[] = {
      {{"-P"}, each("Write('", pascal, "');"), "in.inc"},
      {{"-PL"}, each("WriteLn('", pascal, "');"), "in.inc"},
      {{"-S"}, each("Print \"", ppl, "\""), "in.pps"},
      {{"-SL"}, each("Println \"", ppl, "\""), "in.pps"},
      {{"-SF"}, each("FDput \"", ppl, "\""), "in.pps"},
      {{"-SFL"}, each("FDputln \"", ppl, "\""), "in.pps"},
      {{"-pl"}, each("WriteLn('", pascal, "');"), "in.inc"},
      {{"-sFl"}, each("FDputln \"", ppl, "\""), "in.pps"},
      {{"-U", "<'", "\">", "-e", "out"}, each("<'", line, "\">"), "in.out"},
      {{"--raw", "-P"}, each("Write('", line, "');"), "in.inc"},
      {{"-PL", "--raw"}, each("WriteLn('", line, "');"), "in.inc"},
      {{"-S", "--raw"}, each("Print \"", line, "\""), "in.pps"},
      {{"-SL", "--raw"}, each("Println \"", line, "\""), "in.pps"},
      {{"-SF", "--raw"}, each("FDput \"", line, "\""), "in.pps"},
      {{"-SFL", "--raw"}, each("FDputln \"", line, "\""), "in.pps"},
      {{"--raw", "-U", "", "", "-e", ".out"}, each("", line, ""), "in.out"},
  };
  for (const Case& c : cases) {
    Folder folder;
    folder.Write("in.txt", input);
    std::vector<std::string> args = c.args;
    args.push_back("in.txt");
    const Piped run = RunBatch(folder, args);
    EXPECT_EQ(run.code, 0) << c.args[0] << run.err;
    EXPECT_EQ(run.out + run.err, "") << c.args[0];
    EXPECT_EQ(folder.Read(c.name), c.output) << c.args[0];
    EXPECT_EQ(FilesOf(folder), Sorted({"in.txt", c.name})) << c.args[0];
  }
}

// With --raw and --dos every byte is the interactive program's, whatever
// the input holds: every byte value, each kind of line end, a long line,
// a Ctrl-Z with bytes behind it.
TEST(BatchTest, RawDosIsTheInteractiveProgramsOutput) {
  std::string every;
  for (int b = 0; b < 256; b++) {
    if (b != 0x1A) every += static_cast<char>(b);
  }
  const std::string inputs[] = {
      every + "\r\n" + every,
      "a\nb\r\nc\rd\r\r\n\n" + std::string(300, 'x') + "\r\n" + std::string(255, 'y') + "\r\nz",
      "it's \"quoted\"\r\nlast\x1A"
      "SAUCE00 junk\r\n",
      "",
  };
  const std::vector<std::string> options = {"-P", "-PL", "-S", "-SL", "-SF", "-SFL", "-U"};
  for (const std::string& input : inputs) {
    for (const std::string& option : options) {
      Folder folder;
      folder.Write("in.txt", input);
      const bool user = option == "-U";
      ASSERT_EQ(RunInteractive(folder, option, "in.txt", "ref.out", user ? "<<\n>>\n" : ""), 0);
      std::vector<std::string> args = {"--raw", "--dos", "-o", "mine.out", "in.txt"};
      if (user)
        args.insert(args.begin(), {"-U", "<<", ">>"});
      else
        args.insert(args.begin(), option);
      const Piped run = RunBatch(folder, args);
      EXPECT_EQ(run.code, 0) << option << run.err;
      EXPECT_EQ(folder.Read("mine.out"), folder.Read("ref.out")) << option;
    }
  }
}

// PPL: each " doubled, nothing else changed; reading the literal back
// (each "" as one ") gives the line.
TEST(BatchTest, PplDoublesEachQuote) {
  struct Case {
    std::string line, literal;
  };
  const Case cases[] = {
      {"say \"hi\"", "say \"\"hi\"\""},
      {"\"", "\"\""},
      {"\"\"\"", "\"\"\"\"\"\""},
      {"it's \\ fine", "it's \\ fine"},
      {"tab\tesc\x1b end\x7F", "tab\tesc\x1b end\x7F"},
      {std::string(255, '"'), std::string(510, '"')},
  };
  for (const Case& c : cases) {
    Folder folder;
    folder.Write("in.txt", c.line + "\r\n");
    ASSERT_EQ(RunBatch(folder, {"-SL", "in.txt"}).code, 0);
    const std::string out = folder.Read("in.pps");
    EXPECT_EQ(out, "Println \"" + c.literal + "\"\r\n") << c.line;
    std::string back;
    for (size_t i = 9; i + 3 < out.size(); i++) {
      back += out[i];
      if (out[i] == '"') i++;
    }
    EXPECT_EQ(back, c.line);
  }
}

// Lines that hold every byte a Pascal literal cannot: Free Pascal compiles
// the output inside a program, which prints each line as it was.
TEST(BatchTest, FreePascalPrintsEveryLineAsItWas) {
#ifndef LINDRA_FPC
  GTEST_SKIP() << "Free Pascal (fpc, Debian's fp-compiler) not found";
#else
  std::vector<std::string> lines = {
      "it's",
      "'",
      "''''",
      std::string(255, '\''),
      "",
      "Don't forget the 'quotes' and \"these\"",
      "\x1b[1;31mred\x1b[0m it's \x07 bell",
  };
  std::string controls;
  for (int b = 0; b < 0x20; b++) {
    if (b != 0x0D && b != 0x0A && b != 0x1A) controls += static_cast<char>(b);
  }
  lines.push_back(controls + "\x7F'" + controls);
  std::string high;
  for (int b = 0x80; b < 0x100; b++) high += static_cast<char>(b);
  lines.push_back(high.substr(0, 100));
  lines.push_back(high.substr(100));
  // Each rule leaves one line end inside a line: an LF under --dos, a lone
  // CR under --unix.
  struct Rule {
    const char* option;
    const char* end;
    std::string inside;
  };
  for (const Rule& rule : {Rule{"--dos", "\r\n", "a\nb'\n"}, Rule{"--unix", "\n", "a\rb'\rc"}}) {
    for (const char* style : {"-PL", "-P"}) {
      Folder folder;
      std::string input, expected;
      std::vector<std::string> all = lines;
      all.push_back(rule.inside);
      for (const std::string& line : all) {
        input += line + rule.end;
        expected += line + (std::string(style) == "-PL" ? "\n" : "");
      }
      folder.Write("in.txt", input);
      ASSERT_EQ(RunBatch(folder, {style, rule.option, "in.txt"}).code, 0);
      folder.Write("check.pas", "program check;\nbegin\n{$I in.inc}\nend.\n");
      const Piped compiled = RunProgram(folder, {LINDRA_FPC, "-v0", "check.pas"});
      ASSERT_EQ(compiled.code, 0) << style << rule.option << compiled.out << compiled.err
                                  << folder.Read("in.inc");
      const Piped ran = RunProgram(folder, {folder.Path("check")});
      EXPECT_EQ(ran.code, 0);
      EXPECT_EQ(ran.out, expected) << style << rule.option;
    }
  }
#endif
}

// What ends a line, by --dos, --unix and the first line end; -v names the
// rule used.  A Ctrl-Z ends the input under each.
TEST(BatchTest, LineEndsByEachRule) {
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::string> args;
    std::vector<std::string> lines;
    const char* rule;
  };
  const std::string mixed = "a\nb\r\nc\rd\n";
  const Case cases[] = {
      {"unix", mixed, {"--unix"}, {"a", "b", "c\rd"}, "LF"},
      {"dos", mixed, {"--dos"}, {"a\nb", "c", "d\n"}, "CR LF"},
      {"an LF first", mixed, {}, {"a", "b", "c\rd"}, "LF"},
      {"a CR LF first", "a\r\nb\nc", {}, {"a", "b\nc"}, "CR LF"},
      {"a lone CR first", "a\rb\nc\r\n", {}, {"a", "b\nc"}, "CR LF"},
      {"no line end", "abc", {}, {"abc"}, "CR LF"},
      {"an LF, then a Ctrl-Z",
       "a\nb\x1A"
       "SAUCE\n",
       {},
       {"a", "b"},
       "LF"},
      {"a Ctrl-Z first",
       "\x1A"
       "a\n",
       {},
       {},
       "CR LF"},
      {"unix, empty lines", "\n\r\n\n", {"--unix"}, {"", "", ""}, "LF"},
      {"dos, empty lines", "\r\n\r\r\n", {"--dos"}, {"", "", ""}, "CR LF"},
  };
  for (const Case& c : cases) {
    Folder folder;
    folder.Write("in.txt", c.input);
    std::vector<std::string> args = {"-SL", "--raw", "-v"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("in.txt");
    const Piped run = RunBatch(folder, args);
    EXPECT_EQ(run.code, 0) << c.what;
    std::string expected;
    for (const std::string& line : c.lines) expected += "Println \"" + line + "\"\r\n";
    EXPECT_EQ(folder.Read("in.pps"), expected) << c.what;
    EXPECT_EQ(run.err, "in.txt -> in.pps: " + std::to_string(c.lines.size()) +
                           (c.lines.size() == 1 ? " line, " : " lines, ") + c.rule + "\n")
        << c.what;
  }
}

// A line end across two blocks of the read buffer (64 KiB) is one line
// end, as within a block; a lone CR at the end of a block stays in its
// line under --unix.
TEST(BatchTest, ALineEndAcrossBlocksIsOneLineEnd) {
  constexpr size_t kBlock = 65536;
  for (const std::string end : {"\r\n", "\rx\n"}) {
    std::string input;
    std::vector<std::string> lines;
    while (input.size() + 100 < kBlock - 1) {
      lines.push_back(std::string(98, 'y'));
      input += lines.back() + "\n";
    }
    lines.push_back(std::string(kBlock - 1 - input.size(), 'z'));  // its CR is byte 65535
    input += lines.back() + end + "after\n";
    if (end != "\r\n") lines.back() += "\rx";
    lines.push_back("after");
    Folder folder;
    folder.Write("in.txt", input);
    ASSERT_EQ(RunBatch(folder, {"-U", "", "", "-e", ".out", "--unix", "in.txt"}).code, 0);
    std::string expected;
    for (const std::string& line : lines) expected += line + "\r\n";
    EXPECT_EQ(folder.Read("in.out"), expected);
  }
}

// A cut line (--raw, --cut) is named with its line number; the conversion
// goes on.
TEST(BatchTest, ACutLineIsNamedAndTheRestConverted) {
  Folder folder;
  folder.Write("art.ans", "a\n" + std::string(300, 'b') + "\n" + std::string(255, 'c') + "\r\nd\n");
  const Piped run = RunBatch(folder, {"-S", "--raw", "--unix", "art.ans"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "lindra-batch: art.ans:2: line cut to 255 characters\n");
  EXPECT_EQ(folder.Read("art.pps"), "Print \"a\"\r\nPrint \"" + std::string(255, 'b') +
                                        "\"\r\nPrint \"" + std::string(255, 'c') +
                                        "\"\r\nPrint \"d\"\r\n");
  const Piped dos = RunBatch(folder, {"-S", "--dos", "--cut", "-o", "dos.pps", "art.ans"});
  EXPECT_EQ(dos.err, "lindra-batch: art.ans:1: line cut to 255 characters\n");
}

TEST(BatchTest, StandardStreamsAndOutputNames) {
  Folder folder;
  folder.Write("notes.txt", "a\r\n");
  folder.Write("dot.d/x", "");
  mkdir(folder.Path("dot.d").c_str(), 0755);
  folder.Write("dot.d/x", "b\n");
  folder.Write(".profile", "c\n");
  RunSetup from_keys;
  from_keys.keys = "it's\n";
  // - reads standard input and writes standard output.
  Piped run = RunBatch(folder, {"-PL", "-"}, from_keys);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "WriteLn('it''s');\r\n");
  // -o - writes a named file's output to standard output.
  run = RunBatch(folder, {"-SL", "-o", "-", "notes.txt"});
  EXPECT_EQ(run.out, "Println \"a\"\r\n");
  // -o names the output of - too.
  run = RunBatch(folder, {"-SL", "-o", "keys.pps", "-"}, from_keys);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(folder.Read("keys.pps"), "Println \"it's\"\r\n");
  // -e, with or without its dot; a dot in a folder or at the start of a
  // name is no extension.
  EXPECT_EQ(RunBatch(folder, {"-SL", "-e", "bas", "notes.txt", "dot.d/x", ".profile"}).code, 0);
  EXPECT_EQ(folder.Read("notes.bas"), "Println \"a\"\r\n");
  EXPECT_EQ(folder.Read("dot.d/x.bas"), "Println \"b\"\r\n");
  EXPECT_EQ(folder.Read(".profile.bas"), "Println \"c\"\r\n");
  EXPECT_EQ(RunBatch(folder, {"-SL", "-e", ".ppe", "notes.txt"}).code, 0);
  EXPECT_EQ(folder.Read("notes.ppe"), "Println \"a\"\r\n");
  // A name that starts with a dash follows --; blanks are part of a name.
  folder.Write("-n x.txt", "d\n");
  EXPECT_EQ(RunBatch(folder, {"-SL", "--", "-n x.txt"}).code, 0);
  EXPECT_EQ(folder.Read("-n x.pps"), "Println \"d\"\r\n");
}

// Each file fails on its own: one line for it, the others converted, the
// exit code of the first failure.
TEST(BatchTest, ManyFilesWithOneFailingInTheMiddle) {
  Folder folder;
  folder.Write("a.txt", "a\n");
  folder.Write("c.txt", "c\n");
  mkdir(folder.Path("folder.txt").c_str(), 0755);
  const Piped run =
      RunBatch(folder, {"-SL", "a.txt", "missing.txt", "folder.txt", "no/dir.txt", "c.txt"});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err,
            "lindra-batch: missing.txt: No such file or directory\n"
            "lindra-batch: folder.txt: Is a directory\n"
            "lindra-batch: no/dir.txt: No such file or directory\n");
  EXPECT_EQ(folder.Read("a.pps"), "Println \"a\"\r\n");
  EXPECT_EQ(folder.Read("c.pps"), "Println \"c\"\r\n");
  EXPECT_EQ(RunBatch(folder, {"-SL", "no/dir.txt"}).code, 3);
  EXPECT_EQ(RunBatch(folder, {"-SL", "folder.txt"}).code, 5);
}

// An output is never an input of the run, by any name, nor one of the
// program's standard streams: refused with 5, and left as it was.
TEST(BatchTest, AnOutputThatIsHeldIsRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string output_file;  // standard output
    std::string err;
  };
  const Case cases[] = {
      {"an input of the run",
       {"-SL", "a.txt", "a.pps"},
       "",
       "lindra-batch: a.pps: the output is one of the run's inputs\n"
       "lindra-batch: a.pps: the output is the input file\n"},
      {"the input by a symbolic link",
       {"-SL", "-o", "sym.pps", "a.txt"},
       "",
       "lindra-batch: sym.pps: the output is the input file\n"},
      {"the input by a hard link",
       {"-SL", "-o", "hard.pps", "a.txt"},
       "",
       "lindra-batch: hard.pps: the output is the input file\n"},
      {"its own standard output, a pipe, as /dev/stdout",
       {"-SL", "-o", "/dev/stdout", "a.txt"},
       "",
       "lindra-batch: /dev/stdout: the output is the program's own standard output\n"},
      {"its own standard output, a file, by its name",
       {"-SL", "-o", "out.pps", "a.txt"},
       "out.pps",
       "lindra-batch: out.pps: the output is the program's own standard output\n"},
      {"its own standard output, a file, as /dev/stdout",
       {"-SL", "-o", "/dev/stdout", "a.txt"},
       "out.pps",
       "lindra-batch: /dev/stdout: the output is the program's own standard output\n"},
      {"standard output that is the input",
       {"-SL", "-o", "-", "a.txt"},
       "a.txt",
       "lindra-batch: standard output: the output is the input file\n"},
  };
  for (const Case& c : cases) {
    Folder folder;
    folder.Write("a.txt", "a\n");
    folder.Write("a.pps", "keep\n");
    folder.Write("out.pps", "keep\n");
    symlink("a.txt", folder.Path("sym.pps").c_str());
    link(folder.Path("a.txt").c_str(), folder.Path("hard.pps").c_str());
    RunSetup setup;
    setup.output_file = c.output_file;
    const Piped run = RunBatch(folder, c.args, setup);
    EXPECT_EQ(run.code, 5) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
    EXPECT_EQ(folder.Read("a.txt"), "a\n") << c.what;
    EXPECT_EQ(folder.Read("a.pps"), "keep\n") << c.what;
    EXPECT_EQ(folder.Read("out.pps"), "keep\n") << c.what;
    EXPECT_EQ(FilesOf(folder), (Names{"a.pps", "a.txt", "hard.pps", "out.pps", "sym.pps"}))
        << c.what;
  }
  // A device that keeps nothing may be the output whatever else it is.
  Folder folder;
  folder.Write("a.txt", "a\n");
  EXPECT_EQ(RunBatch(folder, {"-SL", "-o", "/dev/null", "a.txt"}).code, 0);
}

// Two inputs of one run whose outputs are one file: the first writes it,
// the later one is refused and named, the others go on.  The same input
// named twice is refused the same way; under a name of its own (a link)
// it has an output of its own.
TEST(BatchTest, AnOutputThatTheRunHasWrittenIsRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string output, content;       // of the first input
    std::string other, other_content;  // of c.txt
    std::string err;
  };
  const Case cases[] = {
      {"two extensions",
       {"-SL", "a.txt", "a.ans", "c.txt"},
       "a.pps",
       "Println \"a\"\r\n",
       "c.pps",
       "Println \"c\"\r\n",
       "lindra-batch: a.ans: a.pps: the output is already written by this run\n"},
      {"-e makes two names one",
       {"-SL", "-e", "", "a.txt", "a.ans", "c.txt"},
       "a",
       "Println \"a\"\r\n",
       "c",
       "Println \"c\"\r\n",
       "lindra-batch: a.ans: a: the output is already written by this run\n"},
      {"the same input twice",
       {"-PL", "a.txt", "c.txt", "a.txt"},
       "a.inc",
       "WriteLn('a');\r\n",
       "c.inc",
       "WriteLn('c');\r\n",
       "lindra-batch: a.txt: a.inc: the output is already written by this run\n"},
      {"the same input by another name",
       {"-SL", "a.txt", "c.txt", "sub/../a.txt"},
       "a.pps",
       "Println \"a\"\r\n",
       "c.pps",
       "Println \"c\"\r\n",
       "lindra-batch: sub/../a.txt: sub/../a.pps: the output is already written by this run\n"},
      {"an output by a link to another",
       {"-SL", "a.txt", "c.txt", "link.txt"},
       "a.pps",
       "Println \"a\"\r\n",
       "c.pps",
       "Println \"c\"\r\n",
       "lindra-batch: link.txt: link.pps: the output is already written by this run\n"},
  };
  for (const Case& c : cases) {
    Folder folder;
    folder.Write("a.txt", "a\n");
    folder.Write("a.ans", "other\n");
    folder.Write("c.txt", "c\n");
    folder.Write("link.txt", "link\n");
    mkdir(folder.Path("sub").c_str(), 0755);
    symlink(c.output.c_str(), folder.Path("link.pps").c_str());
    const Piped run = RunBatch(folder, c.args);
    EXPECT_EQ(run.code, 5) << c.what;
    EXPECT_EQ(run.err, c.err) << c.what;
    EXPECT_EQ(folder.Read(c.output), c.content) << c.what;
    EXPECT_EQ(folder.Read(c.other), c.other_content) << c.what;
    EXPECT_EQ(FilesOf(folder),
              Sorted({"a.ans", "a.txt", "c.txt", "link.pps", "link.txt", "sub", c.output, c.other}))
        << c.what;
  }
  // An input by a link of its own name writes an output of its own.
  Folder folder;
  folder.Write("a.txt", "a\n");
  symlink("a.txt", folder.Path("b.txt").c_str());
  const Piped run = RunBatch(folder, {"-SL", "a.txt", "b.txt"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(folder.Read("a.pps"), "Println \"a\"\r\n");
  EXPECT_EQ(folder.Read("b.pps"), "Println \"a\"\r\n");
}

// A closed standard output is no output, and no file takes its place
// meanwhile: an input opened then would have its number.
TEST(BatchTest, AClosedStandardOutputIsNoOutput) {
  Folder folder;
  folder.Write("a.txt", "a\n");
  RunSetup setup;
  setup.close_stdout = true;
  Piped run = RunBatch(folder, {"-SL", "-o", "-", "a.txt"}, setup);
  EXPECT_EQ(run.code, 162);
  EXPECT_EQ(run.err, "lindra-batch: standard output: Bad file descriptor\n");
  EXPECT_EQ(folder.Read("a.txt"), "a\n");
  run = RunBatch(folder, {"-SL", "a.txt"}, setup);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(folder.Read("a.pps"), "Println \"a\"\r\n");
}

// A symbolic link to a file that is no input: the file it names gets the
// new output, and the link stays a link.
TEST(BatchTest, AnOutputByALinkReplacesTheFileItNames) {
  Folder folder;
  folder.Write("a.txt", "a\n");
  mkdir(folder.Path("real").c_str(), 0755);
  folder.Write("real/a.pps", "old\n");
  symlink("real/a.pps", folder.Path("a.pps").c_str());
  ASSERT_EQ(RunBatch(folder, {"-SL", "a.txt"}).code, 0);
  struct stat st;
  ASSERT_EQ(lstat(folder.Path("a.pps").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(folder.Read("real/a.pps"), "Println \"a\"\r\n");
}

// A new output gets 0666 less the umask; a replaced one keeps its mode.
TEST(BatchTest, AnOutputGetsTheModeOfANewFileOrKeepsItsOwn) {
  Folder folder;
  folder.Write("a.txt", "a\n");
  folder.Write("b.txt", "b\n");
  folder.Write("b.pps", "old\n");
  chmod(folder.Path("b.pps").c_str(), 0604);
  RunSetup setup;
  setup.umask = 027;
  ASSERT_EQ(RunBatch(folder, {"-SL", "a.txt", "b.txt"}, setup).code, 0);
  struct stat st;
  ASSERT_EQ(stat(folder.Path("a.pps").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_EQ(stat(folder.Path("b.pps").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(folder.Read("b.pps"), "Println \"b\"\r\n");
}

// A file that may not be written is not replaced, though its folder lets
// anyone make files; one in a folder that takes no new file is not either.
TEST(BatchTest, AnOutputThatMayNotBeWrittenIsLeftAsItWas) {
  Folder folder;
  chmod(folder.Path().c_str(), 0777);
  folder.Write("a.txt", "a\n");
  folder.Write("a.pps", "old\n");
  chmod(folder.Path("a.pps").c_str(), 0444);
  mkdir(folder.Path("ro").c_str(), 0777);
  folder.Write("ro/b.txt", "b\n");
  folder.Write("ro/b.pps", "old\n");
  chmod(folder.Path("ro/b.pps").c_str(), 0666);
  chmod(folder.Path("ro").c_str(), 0555);
  RunSetup setup;
  std::string program = LINDRA_BATCH_BINARY;
  if (geteuid() == 0) {
#ifdef LINDRA_LAUNCHER
    GTEST_SKIP() << "root may write any file; the copy for nobody does not run under a launcher";
#endif
    // Root may write any file: the program runs as nobody, from a copy
    // that nobody may run.
    setup.as_nobody = true;
    program = folder.Path("lindra-batch");
    std::filesystem::copy_file(LINDRA_BATCH_BINARY, program);
    chmod(program.c_str(), 0755);
  }
  std::vector<std::string> command = BatchCommand({"-SL", "a.txt", "ro/b.txt"}, program);
  const Piped run = RunProgram(folder, command, setup);
  EXPECT_EQ(run.code, 5);
  EXPECT_EQ(run.err,
            "lindra-batch: a.pps: Permission denied\n"
            "lindra-batch: ro/b.pps: cannot create a temporary file in its folder: Permission "
            "denied\n");
  EXPECT_EQ(folder.Read("a.pps"), "old\n");
  EXPECT_EQ(folder.Read("ro/b.pps"), "old\n");
  chmod(folder.Path("ro").c_str(), 0755);
}

// A disk that fills: the previous output stays as it was and no temporary
// file is left; written directly, the failure is told all the same.
TEST(BatchTest, AFullDiskLeavesThePreviousOutput) {
  Folder folder;
  std::string big;
  while (big.size() < 300000) big += "a line of text\r\n";
  folder.Write("big.txt", big);
  folder.Write("big.pps", "previous\n");
  folder.Write("small.txt", "s\n");
  RunSetup setup;
  setup.max_file_size = 100000;
  Piped run = RunBatch(folder, {"-SL", "big.txt", "small.txt"}, setup);
  EXPECT_EQ(run.code, 101);
  EXPECT_EQ(run.err, "lindra-batch: big.pps: File too large\n");
  EXPECT_EQ(folder.Read("big.pps"), "previous\n");
  EXPECT_EQ(folder.Read("small.pps"), "Println \"s\"\r\n");
  EXPECT_EQ(FilesOf(folder), (Names{"big.pps", "big.txt", "small.pps", "small.txt"}));
  run = RunBatch(folder, {"-SL", "-o", "/dev/full", "small.txt"});
  EXPECT_EQ(run.code, 101);
  EXPECT_EQ(run.err, "lindra-batch: /dev/full: No space left on device\n");
}

// lindra-batch in folder with its standard error on a pseudo-terminal of
// cols columns (standard input /dev/null, standard output too unless it is
// also on the terminal), while during(master) runs: what it showed there,
// as the terminal got it, and its wait status.
struct OnATerminal {
  std::string shown;
  int status = -1;
};
OnATerminal RunOnATerminal(const Folder& folder, const std::vector<std::string>& args,
                           unsigned short cols, const std::function<void(int)>& during,
                           bool stdout_on_terminal = false) {
  OnATerminal result;
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return result;
  const std::string slave = ptsname(master);
  winsize size{};
  size.ws_col = cols;
  size.ws_row = 24;
  ioctl(master, TIOCSWINSZ, &size);
  std::vector<std::string> command = BatchCommand(args);
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int tty = open(slave.c_str(), O_RDWR);  // the controlling terminal
    const int null = open("/dev/null", O_RDWR);
    if (tty < 0 || null < 0 || chdir(folder.Path().c_str()) != 0) _exit(120);
    dup2(null, 0);
    dup2(stdout_on_terminal ? tty : null, 1);
    dup2(tty, 2);
    signal(SIGINT, SIG_DFL);
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::mutex mutex;
  std::thread reader([&] {
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;  // EIO once the program and its terminal are gone
      std::lock_guard<std::mutex> lock(mutex);
      result.shown.append(buffer, static_cast<size_t>(n));
    }
  });
  during(master);
  waitpid(pid, &result.status, 0);
  reader.join();
  close(master);
  return result;
}

// The rows that the progress line drew over itself: what stood between
// one carriage return and the next, erasures and line ends left out.
std::vector<std::string> DrawnRows(const std::string& shown) {
  std::vector<std::string> rows;
  size_t from = 0;
  while (from <= shown.size()) {
    size_t end = shown.find('\r', from);
    if (end == std::string::npos) end = shown.size();
    std::string row = shown.substr(from, end - from);
    for (size_t at; (at = row.find("\x1b[K")) != std::string::npos;) row.erase(at, 3);
    row.erase(std::remove(row.begin(), row.end(), '\n'), row.end());
    if (!row.empty()) rows.push_back(row);
    from = end + 1;
  }
  return rows;
}

// The progress line on a terminal: one row however narrow the terminal,
// also once it is made narrower in the middle, so that each redraw covers
// the one before and the erasure at the end leaves nothing behind.
TEST(BatchTest, TheProgressLineFitsItsTerminalAndIsErased) {
  const std::string name = "a-rather-long-name-of-a-screen-file.txt";
  std::string chunk;
  while (chunk.size() < 200000) chunk += "a line that goes on\n";
  struct Case {
    unsigned short cols, narrower;  // at the start; 0, or after a while
  };
  for (const Case c : {Case{30, 0}, Case{12, 0}, Case{80, 24}}) {
    Folder folder;
    ASSERT_EQ(mkfifo(folder.Path(name).c_str(), 0644), 0);
    const OnATerminal run = RunOnATerminal(folder, {"-SL", name}, c.cols, [&](int master) {
      const int fifo = open(folder.Path(name).c_str(), O_WRONLY);
      ASSERT_GE(fifo, 0);
      for (int i = 0; i < 16; i++) {
        ASSERT_EQ(write(fifo, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (i == 8 && c.narrower != 0) {
          winsize size{};
          size.ws_col = c.narrower;
          size.ws_row = 24;
          ioctl(master, TIOCSWINSZ, &size);  // and the kernel sends SIGWINCH
        }
      }
      close(fifo);
    });
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
    const std::vector<std::string> rows = DrawnRows(run.shown);
    ASSERT_GE(rows.size(), 2u) << c.cols << ": " << run.shown;
    size_t widest = 0;
    for (const std::string& row : rows) {
      widest = std::max(widest, row.size());
      EXPECT_EQ(row.find_first_of("\x1b\n"), std::string::npos) << row;
    }
    EXPECT_LT(widest, c.cols) << run.shown;
    const size_t last_cols = c.narrower != 0 ? c.narrower : c.cols;
    EXPECT_LT(rows.back().size(), last_cols) << rows.back();
    EXPECT_NE(rows.back().find(" lines"), std::string::npos) << rows.back();
    EXPECT_EQ(run.shown.substr(run.shown.size() - 4), "\r\x1b[K") << run.shown;
    std::string converted;
    while (converted.size() < 200000 / 20 * 31) converted += "Println \"a line that goes on\"\r\n";
    std::string all;
    for (int i = 0; i < 16; i++) all += converted;
    EXPECT_EQ(folder.Read(name.substr(0, name.size() - 4) + ".pps"), all);
  }
}

// Standard output on the same terminal: no progress line over its lines,
// which would hide the start of one and show the figures in its place.
TEST(BatchTest, NoProgressLineOverOutputOnTheSameTerminal) {
  Folder folder;
  ASSERT_EQ(mkfifo(folder.Path("in.txt").c_str(), 0644), 0);
  std::string chunk;
  while (chunk.size() < 200000) chunk += "a line that goes on\n";
  const OnATerminal run = RunOnATerminal(
      folder, {"-SL", "-o", "-", "in.txt"}, 80,
      [&](int) {
        const int fifo = open(folder.Path("in.txt").c_str(), O_WRONLY);
        ASSERT_GE(fifo, 0);
        for (int i = 0; i < 10; i++) {
          ASSERT_EQ(write(fifo, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        close(fifo);
      },
      true);
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
  std::string converted;
  for (int i = 0; i < 10 * 10000; i++) converted += "Println \"a line that goes on\"\r\r\n";
  EXPECT_EQ(run.shown.size(), converted.size());
  EXPECT_EQ(run.shown.find("lindra-batch"), std::string::npos);
  EXPECT_TRUE(run.shown == converted);  // not printed: a megabyte
}

// A usage error: the reason and the short usage on stderr, exit code 1,
// and no file touched.
TEST(BatchTest, UsageErrorsEndWithOne) {
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  const Case cases[] = {
      {{}, "no style given"},
      {{"a.txt"}, "no style given"},
      {{"-X", "a.txt"}, "unknown option -X"},
      {{"-SL", "-P", "a.txt"}, "give one style only"},
      {{"-U", "<"}, "-U takes a prefix and a suffix"},
      {{"-U", "<", ">", "a.txt"}, "-U needs -e EXT or -o OUT to name its output"},
      {{"-SL", "-o", "x.pps", "a.txt", "b.txt"}, "-o takes one file only"},
      {{"-SL", "-o"}, "-o takes a value"},
      {{"-SL", "--dos", "--unix", "a.txt"}, "give --dos or --unix, not both"},
      {{"-SL", "-", "-"}, "standard input (-) can be read once only"},
      {{"-SLX", "a.txt"}, "unknown option -SLX"},
      {{"--SL", "a.txt"}, "unknown option --SL"},
  };
  for (const Case& c : cases) {
    Folder folder;
    folder.Write("a.txt", "a\n");
    folder.Write("b.txt", "b\n");
    const Piped run = RunBatch(folder, c.args);
    EXPECT_EQ(run.code, 1) << c.reason;
    EXPECT_EQ(run.out, "") << c.reason;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), std::string("lindra-batch: ") + c.reason);
    EXPECT_NE(run.err.find("\nusage: lindra-batch STYLE"), std::string::npos) << c.reason;
    EXPECT_EQ(FilesOf(folder), (Names{"a.txt", "b.txt"})) << c.reason;
  }
}

TEST(BatchTest, HelpAndVersionGoToStandardOutput) {
  Folder folder;
  Piped run = RunBatch(folder, {"--help"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out.substr(0, 48), "usage: lindra-batch STYLE [OPTION]... [FILE]...\n");
  EXPECT_EQ(run.err, "");
  run = RunBatch(folder, {"--version"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out.substr(0, 13), "lindra-batch ");
  // Standard output closed or full: told, and no success.
  for (const char* option : {"--help", "--version"}) {
    RunSetup closed;
    closed.close_stdout = true;
    run = RunBatch(folder, {option}, closed);
    EXPECT_EQ(run.code, 162) << option;
    EXPECT_EQ(run.err, "lindra-batch: standard output: Bad file descriptor\n") << option;
    RunSetup full;
    full.output_file = "/dev/full";
    run = RunBatch(folder, {option}, full);
    EXPECT_EQ(run.code, 101) << option;
    EXPECT_EQ(run.err, "lindra-batch: standard output: No space left on device\n") << option;
  }
}

// -v: one line a file; a name's control characters never reach the
// terminal as they are.
TEST(BatchTest, VerboseLinesAndNamesThatHoldControlCharacters) {
  Folder folder;
  folder.Write("notes.txt", "1\r\n2\r\n3\r\n");
  folder.Write("new\nline\x1b[2J.txt", "x\n");
  // The 8-bit controls, as UTF-8 (U+009B) and as a byte alone, beside
  // characters whose UTF-8 holds such bytes (U+0100, U+00E9).
  const std::string c1 = std::string("c1\xC2\x9B") + "2J\x9B" + "1m\xC4\x80\xC3\xA9\x9B";
  const std::string c1_shown = std::string("c1\\xC2\\x9B2J\\x9B1m") + "\xC4\x80\xC3\xA9\\x9B";
  folder.Write(c1 + ".txt", "y\n");
  const Piped run = RunBatch(
      folder, {"-SL", "-v", "notes.txt", "new\nline\x1b[2J.txt", "gone\n.txt", c1 + ".txt"});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err,
            "notes.txt -> notes.pps: 3 lines, CR LF\n"
            "new\\x0Aline\\x1B[2J.txt -> new\\x0Aline\\x1B[2J.pps: 1 line, LF\n"
            "lindra-batch: gone\\x0A.txt: No such file or directory\n" +
                c1_shown + ".txt -> " + c1_shown + ".pps: 1 line, LF\n");
  EXPECT_EQ(folder.Read("new\nline\x1b[2J.pps"), "Println \"x\"\r\n");
  EXPECT_EQ(folder.Read(c1 + ".pps"), "Println \"y\"\r\n");
}

}  // namespace
}  // namespace batch_test
