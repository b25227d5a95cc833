// lindra.exe without a console: the keys from standard input and the plain
// transcript on standard output, byte for byte as the POSIX program gives
// them.
#include <gtest/gtest.h>

#include <filesystem>

#include "wine_session.h"

namespace e2e {
namespace {

TEST(ExePipedTest, ConvertsWithTheSameTranscriptAsThePosixProgram) {
  struct Case {
    std::vector<std::string> args;
    const char* keys;
  } cases[] = {
      {{"-SL"}, "in.txt\nout.pps\n"},
      {{"-P"}, "in.txt\r\nout.pps\r\n"},
      {{"-U"}, "<<\n>>\nin.txt\nout.pps\n"},
      {{"-S"}, "in.txt\n"},       // the end of the keys is an empty answer
      {{"-S"}, "missing.txt\n"},  // exit code 2, the reason differs
  };
  for (const Case& c : cases) {
    Folder exe_folder, posix_folder;
    for (const Folder* f : {&exe_folder, &posix_folder}) f->Write("in.txt", "Hello\r\nWorld\r\n");
    Piped exe = RunExePiped(exe_folder, c.args, c.keys);
    Piped posix = RunPosixPiped(posix_folder, c.args, c.keys);
    EXPECT_EQ(exe.code, posix.code) << c.keys;
    EXPECT_EQ(exe.out, posix.out) << c.keys;
    EXPECT_EQ(exe.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(exe_folder.Read("out.pps"), posix_folder.Read("out.pps")) << c.keys;
    EXPECT_EQ(exe.err.empty(), posix.err.empty()) << exe.err << posix.err;
  }
}

TEST(ExePipedTest, KeysTheConsoleCannotHoldAreRefusedBeforeAnythingIsWritten) {
  Folder folder;
  folder.Write("in.txt", "a\r\n");
  Piped exe = RunExePiped(folder, {"-SL"}, "in.txt\nout\xE2\x82\xAC.pps\n");
  EXPECT_EQ(exe.code, 1);
  EXPECT_EQ(exe.err.rfind("lindra: keys, line 2: ", 0), 0u) << exe.err;
  EXPECT_FALSE(folder.Exists("out€.pps"));
}

// Keys that cannot be read (standard input a folder) are no end of the
// keys: the program ends with the DOS error number of the failed read and
// one line on standard error, before any name is taken, as the POSIX
// program does.
TEST(ExePipedTest, KeysThatCannotBeReadEndTheProgramWithTheirErrorNumber) {
  Folder folder;
  folder.Write("in.txt", "a\r\n");
  Piped exe = RunExeReadingFrom(folder, {"-SL"}, ".");
  EXPECT_NE(exe.code, 0);
  EXPECT_EQ(exe.err.rfind("lindra: keys: ", 0), 0u) << exe.err;
  EXPECT_EQ(exe.err.find('\n'), exe.err.size() - 1) << exe.err;  // one line
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

// The notices after the summary are the POSIX program's, each line ended
// as Windows ends lines.
TEST(ExePipedTest, NoticesAreThePosixProgramsWithWindowsLineEnds) {
  for (const std::string& input : {std::string("one\ntwo\n"), std::string(300, 'x') + "\r\n"}) {
    Folder exe_folder, posix_folder;
    for (const Folder* f : {&exe_folder, &posix_folder}) f->Write("in.txt", input);
    Piped exe = RunExePiped(exe_folder, {"-SL"}, "in.txt\nout.pps\n");
    Piped posix = RunPosixPiped(posix_folder, {"-SL"}, "in.txt\nout.pps\n");
    ASSERT_NE(posix.err, "");
    std::string want;
    for (char c : posix.err) want += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(exe.err, want);
    EXPECT_EQ(exe.code, 0);
    EXPECT_EQ(exe_folder.Read("out.pps"), posix_folder.Read("out.pps"));
  }
}

// An empty answer and a wrong option, which the screen does not explain,
// are told on standard error as the POSIX program tells them.
TEST(ExePipedTest, AnEndThatTheScreenDoesNotExplainIsToldAsOnPosix) {
  const struct {
    std::vector<std::string> args;
    const char* keys;
    const char* err;
  } kCases[] = {
      {{"-P"}, "", "lindra: no input file name given\r\n"},
      {{"-P"}, "in.txt\n", "lindra: no output file name given\r\n"},
      {{"-x"}, "", "lindra: -x: invalid option\r\n"},
  };
  for (const auto& c : kCases) {
    Folder exe_folder, posix_folder;
    for (const Folder* f : {&exe_folder, &posix_folder}) f->Write("in.txt", "a\r\n");
    Piped exe = RunExePiped(exe_folder, c.args, c.keys);
    Piped posix = RunPosixPiped(posix_folder, c.args, c.keys);
    EXPECT_EQ(exe.code, 1) << c.err;
    EXPECT_EQ(posix.code, 1) << c.err;
    EXPECT_EQ(exe.err, c.err);
    std::string want;
    for (char ch : posix.err) want += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    EXPECT_EQ(exe.err, want);
  }
}

// Names reach Windows as UTF-16 and Wine's file system as the same UTF-8.
TEST(ExePipedTest, NamesOfCodePageCharactersRoundTrip) {
  Folder folder;
  folder.Write("é ß ░.txt", "a\r\n");
  Piped run = RunExePiped(folder, {"-P"}, "é ß ░.txt\nÇü─█.pas\n");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(folder.Read("Çü─█.pas"), "Write('a');\r\n");
}

}  // namespace
}  // namespace e2e
