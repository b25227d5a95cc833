// The whole program in a child process, on a machine without a terminal,
// with faults injected into the host's file layer: the exit code, the report
// and what the files then hold.
#include "app/lindra.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/hosted/dos_files.h"
#include "platform/posix/host.h"
#include "platform/posix/testing/failing_disk.h"
#include "platform/posix/testing/typed_keys.h"

namespace {

struct Outcome {
  std::string out;
  std::string err;
  int code = -1;
};

class LindraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir_template[] = "/tmp/lindra_main_XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    dir_ = dir_template;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }

  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::stringstream bytes;
    bytes << std::ifstream(Path(name), std::ios::binary).rdbuf();
    return bytes.str();
  }

  // Runs the program with the given command tail and keys; fault, when set,
  // is injected before it starts.  With a display, the screen is shown on
  // that file instead of a transcript on standard output.
  Outcome Run(const std::string& tail, const std::string& keys, void (*fault)() = nullptr,
              const char* display = nullptr) const {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      if (chdir(dir_.c_str()) != 0) _exit(120);
      if (freopen("stderr.txt", "w", stderr) == nullptr) _exit(121);
      host::ResetFilesForTest();
      host::HostStartForTest(80, 25, keys, tail, display ? open(display, O_WRONLY) : -1);
      if (fault != nullptr) fault();
      LindraMain();
    }
    close(fds[1]);
    Outcome outcome;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) outcome.out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.err = Read("stderr.txt");
    unlink(Path("stderr.txt").c_str());
    return outcome;
  }

  std::string dir_;
};

std::string Lines(int n, int width) {
  std::string text;
  for (int i = 0; i < n; i++)
    text += std::string(static_cast<size_t>(width), 'a' + i % 26) + "\r\n";
  return text;
}

TEST_F(LindraTest, ConvertsAndEndsWithZero) {
  Write("in.txt", "a\r\nb\r\n");
  Outcome run = Run("-P", "in.txt\nout.pas\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(Read("out.pas"), "Write('a');\r\nWrite('b');\r\n");
  EXPECT_NE(run.out.find(" ├─■ Lines Converted : 2\n"), std::string::npos) << run.out;
}

struct FaultCase {
  const char* name;
  void (*fault)();
  int code;
  const char* report;   // the start of the run-time error report
  const char* reason;   // the line on standard error
  size_t output_bytes;  // what the output file holds afterwards
};

// 10000 lines of 98 characters: the output lines are 103 bytes with "-SL".
constexpr int kLines = 10000;
constexpr size_t kOutLine = 9 + 98 + 1 + 2;

class FaultTest : public LindraTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, EndsWithTheRunTimeErrorAndKeepsTheBlocksWrittenOut) {
  const FaultCase& c = GetParam();
  Write("in.txt", Lines(kLines, 98));
  Outcome run = Run("-SL", "in.txt\nout.pps\n", c.fault);
  EXPECT_EQ(run.code, c.code);
  EXPECT_NE(run.out.find(c.report), std::string::npos) << run.out;
  // The transcript comes first: the form and the Working row, no summary.
  EXPECT_NE(run.out.find(" ├─■ Working ["), std::string::npos) << run.out;
  EXPECT_EQ(run.err, c.reason);
  EXPECT_EQ(run.out.find("Lines Converted"), std::string::npos);
  std::string out = Read("out.pps");
  EXPECT_EQ(out.size(), c.output_bytes);
  // What is there is the start of the right output, whole lines or not.
  std::string expected;
  for (int i = 0; i < kLines && expected.size() < out.size(); i++) {
    expected += "Println \"" + std::string(98, 'a' + i % 26) + "\"\r\n";
  }
  EXPECT_EQ(out, expected.substr(0, out.size()));
  EXPECT_EQ(Read("in.txt"), Lines(kLines, 98));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::Values(
        FaultCase{"read_error_mid_input",
                  [] {
                    host::SetFileFaultForTest(host::kAnyFileHandle, host::FileFaultOp::kRead,
                                              300000, EIO);
                  },
                  162, "Runtime error 162 at 0003:", "lindra: in.txt: Input/output error\n",
                  327680},
        FaultCase{"disk_full_mid_output",
                  [] {
                    host::SetFileFaultForTest(host::kAnyFileHandle, host::FileFaultOp::kWrite,
                                              500000, ENOSPC);
                  },
                  101, "Runtime error 101 at 0003:", "lindra: out.pps: No space left on device\n",
                  500000},
        FaultCase{"device_error_mid_output",
                  [] {
                    host::SetFileFaultForTest(host::kAnyFileHandle, host::FileFaultOp::kWrite,
                                              65536 * 3, EIO);
                  },
                  162, "Runtime error 162 at 0003:", "lindra: out.pps: Input/output error\n",
                  65536 * 3},
        FaultCase{
            "read_only_file_system",
            [] {
              host::SetFileFaultForTest(host::kAnyFileHandle, host::FileFaultOp::kWrite, 0, EROFS);
            },
            150, "Runtime error 150 at 0003:", "lindra: out.pps: Read-only file system\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A failure reported as success would pass a shell's `||` and a make.
TEST_F(LindraTest, AnInputThatCannotBeOpenedEndsWithItsErrorNumberAndReason) {
  ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
  struct Case {
    const char* name;
    int code;
    const char* err;
  };
  for (const Case& c :
       {Case{"nosuch.txt", 2, "lindra: nosuch.txt: No such file or directory\n"},
        Case{"folder", 5, "lindra: folder: Is a directory\n"},
        Case{"nodir/in.txt", 3, "lindra: nodir/in.txt: No such file or directory\n"}}) {
    Outcome run = Run("-SL", std::string(c.name) + "\nout.pps\n");
    EXPECT_EQ(run.code, c.code) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(run.out.find("Runtime error"), std::string::npos) << c.name;
    EXPECT_NE(run.out.find("File To Convert.:" + std::string(c.name) + "\n"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("OutPut File.....:out"), std::string::npos) << c.name;
    EXPECT_FALSE(std::ifstream(Path("out.pps")).good()) << c.name;
  }
}

// A display that cannot be written fails like a file: the console's own
// I/O check ends the program with the run-time error report.
TEST_F(LindraTest, ADisplayThatCannotBeWrittenIsARunTimeError) {
  Write("in.txt", "a\r\n");
  Outcome run = Run("-SL", "in.txt\nout.pps\n", nullptr, "/dev/full");
  EXPECT_EQ(run.code, 101);
  EXPECT_EQ(run.out.substr(0, 26), "Runtime error 101 at 0004:") << run.out;
  EXPECT_EQ(run.err, "lindra: standard output: No space left on device\n");
  EXPECT_FALSE(std::ifstream(Path("out.pps")).good());
}

TEST_F(LindraTest, DevicesConvertByTheInputRules) {
  Outcome run = Run("-S", "/dev/null\nout.pps\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(Read("out.pps"), "");
  EXPECT_NE(run.out.find("Lines Converted : 0"), std::string::npos);
}

TEST_F(LindraTest, ABinaryFileConvertsByTheInputRules) {
  std::string all;
  for (int round = 0; round < 3; round++) {
    for (int b = 0; b < 256; b++) {
      if (b != 0x0D && b != 0x1A) all += static_cast<char>(b);
    }
  }
  all += "\r";  // one line of 762 bytes, then Ctrl-Z and more
  all += std::string("\x1a", 1) + "after";
  Write("in.bin", all);
  Outcome run = Run("-U", "[\n]\nin.bin\nout.txt\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(Read("out.txt"), "[" + all.substr(0, 255) + "]\r\n");
}

TEST_F(LindraTest, NameBytesThatAreNoUtf8ReachTheHostAsTheirGlyphs) {
  Write("in.txt", "x\r\n");
  Outcome run = Run("-S", "in.txt\nout\xff\x81.txt\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(Read("out\u00a0\u00fc.txt"), "Print \"x\"\r\n");
}

}  // namespace
