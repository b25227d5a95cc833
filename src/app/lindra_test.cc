// The whole program on a machine of the tests, with faults injected into
// its files and its display: the exit code, the report, the screen and what
// the files then hold.
#include "app/lindra.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pc.h"
#include "platform/testing/fake_pc.h"

namespace {

using Transfer = fake::Machine::Transfer;

class LindraTest : public ::testing::Test {
 protected:
  void SetUp() override { Restart(); }
  void Restart() { pc_ = &fake::Start(); }

  // Runs the program with the given command tail and keys, a key a byte
  // with CR as Enter; returns its exit code.
  int Run(const std::string& tail, const std::string& keys) {
    pc().SetCommandTail(tail);
    pc().Type(keys);
    return fake::RunToExit(LindraMain);
  }

  fake::Machine& pc() { return *pc_; }
  // Whether a row of the screen holds the text.
  bool Shows(const std::string& text) {
    for (int row = 0; row < pc().rows(); row++) {
      if (pc().Row(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
  // Every way out gives back what the program took over at its start.
  void ExpectGivenBack() {
    EXPECT_TRUE(pc().console_closed());
    EXPECT_FALSE(pc().interrupts_taken_over());
    EXPECT_FALSE(pc().break_taken_over());
  }

 private:
  fake::Machine* pc_ = nullptr;
};

std::string Lines(int n, int width) {
  std::string text;
  for (int i = 0; i < n; i++)
    text += std::string(static_cast<size_t>(width), 'a' + i % 26) + "\r\n";
  return text;
}

TEST_F(LindraTest, ConvertsAndEndsWithZero) {
  pc().PutFile("in.txt", "a\r\nb\r\n");
  EXPECT_EQ(Run("-P", "in.txt\rout.pas\r"), 0);
  EXPECT_EQ(pc().File("out.pas"), "Write('a');\r\nWrite('b');\r\n");
  EXPECT_TRUE(Shows(" \xC3\xC4\xFE Lines Converted : 2")) << "├─■ Lines Converted : 2";
  EXPECT_EQ(pc().out(), "");
  EXPECT_EQ(pc().explanations(), 0);
  EXPECT_EQ(pc().reads_past_the_end(), 0);
  ExpectGivenBack();
}

struct FaultCase {
  const char* name;
  Transfer op;
  uint64_t after_bytes;
  uint16_t error;
  const char* report;   // the start of the run-time error report
  size_t output_bytes;  // what the output file holds afterwards
};

// 10000 lines of 98 characters: the output lines are 110 bytes with "-SL".
constexpr int kLines = 10000;

class FaultTest : public LindraTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, EndsWithTheRunTimeErrorAndKeepsTheBlocksWrittenOut) {
  const FaultCase& c = GetParam();
  pc().PutFile("in.txt", Lines(kLines, 98));
  pc().FailTransfers(c.op, c.after_bytes, c.error);
  EXPECT_EQ(Run("-SL", "in.txt\rout.pps\r"), c.error);
  EXPECT_EQ(pc().out().rfind(c.report, 0), 0u) << pc().out();
  // The host tells its reason once, after the report.
  EXPECT_EQ(pc().explanations(), 1);
  // The form and the Working row stand; no summary.
  EXPECT_TRUE(Shows(" Working ["));
  EXPECT_FALSE(Shows("Lines Converted"));
  std::string out = pc().File("out.pps");
  EXPECT_EQ(out.size(), c.output_bytes);
  // What is there is the start of the right output, whole lines or not.
  std::string expected;
  for (int i = 0; i < kLines && expected.size() < out.size(); i++) {
    expected += "Println \"" + std::string(98, 'a' + i % 26) + "\"\r\n";
  }
  EXPECT_EQ(out, expected.substr(0, out.size()));
  EXPECT_EQ(pc().File("in.txt"), Lines(kLines, 98));
  ExpectGivenBack();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultTest,
    ::testing::Values(FaultCase{"read_error_mid_input", Transfer::kRead, 300000, kDosGeneralFailure,
                                "Runtime error 162 at 0003:", 327680},
                      FaultCase{"disk_full_mid_output", Transfer::kWrite, 500000, kDosDiskFull,
                                "Runtime error 101 at 0003:", 500000},
                      FaultCase{"device_error_mid_output", Transfer::kWrite, 65536 * 3,
                                kDosGeneralFailure, "Runtime error 162 at 0003:", 65536 * 3},
                      FaultCase{"write_protected", Transfer::kWrite, 0, kDosWriteProtected,
                                "Runtime error 150 at 0003:", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A failure reported as success would pass a shell's `||` and a make.
TEST_F(LindraTest, AnInputThatCannotBeOpenedEndsWithItsErrorNumberAndReason) {
  struct Case {
    const char* name;
    uint16_t error;  // 0: the file is not there
    int code;
  };
  for (const Case& c : {Case{"nosuch.txt", 0, 2}, Case{"folder", kDosAccessDenied, 5},
                        Case{"nodir\\in.txt", kDosPathNotFound, 3}}) {
    Restart();
    if (c.error != 0) pc().FailOpen(c.name, c.error);
    EXPECT_EQ(Run("-SL", std::string(c.name) + "\rout.pps\r"), c.code) << c.name;
    EXPECT_EQ(pc().explanations(), 1) << c.name;
    EXPECT_EQ(pc().out(), "") << c.name;
    EXPECT_TRUE(Shows("File To Convert.:" + std::string(c.name))) << c.name;
    // No second question.
    EXPECT_TRUE(Shows("OutPut File.....:")) << c.name;
    EXPECT_FALSE(Shows("OutPut File.....:out")) << c.name;
    EXPECT_FALSE(pc().Exists("out.pps")) << c.name;
    ExpectGivenBack();
  }
}

// A display that cannot be written fails like a file: the console's own
// I/O check ends the program with the run-time error report.
TEST_F(LindraTest, ADisplayThatCannotBeWrittenIsARunTimeError) {
  pc().PutFile("in.txt", "a\r\n");
  pc().FailShow(kDosDiskFull);
  EXPECT_EQ(Run("-SL", "in.txt\rout.pps\r"), 101);
  EXPECT_EQ(pc().out().substr(0, 26), "Runtime error 101 at 0004:") << pc().out();
  EXPECT_EQ(pc().explanations(), 1);
  EXPECT_FALSE(pc().Exists("out.pps"));
  ExpectGivenBack();
}

// Console output lost on the way makes a run that would have ended well
// end with its number, and the host says why.
TEST_F(LindraTest, ConsoleOutputLostAtTheEndIsTheExitCode) {
  pc().PutFile("in.txt", "a\r\n");
  pc().FailCloseConsole(kDosDiskFull);
  EXPECT_EQ(Run("-SL", "in.txt\rout.pps\r"), 101);
  EXPECT_EQ(pc().File("out.pps"), "Println \"a\"\r\n");
  EXPECT_EQ(pc().explanations(), 1);
}

// An empty name ends the run with 1: the input's before it is opened, the
// output's before it is created.  The screen shows why to a person at the
// keys; keys from a file or a pipe get one line on standard error instead.
TEST_F(LindraTest, AnEmptyNameEndsWithOne) {
  struct Case {
    const char* keys;
    bool typed;
    const char* notice;  // "": none
  };
  for (const Case& c : {Case{"\r", true, ""}, Case{"in.txt\r\r", true, ""},
                        Case{"\r", false, "no input file name given"},
                        Case{"in.txt\r\r", false, "no output file name given"}}) {
    SCOPED_TRACE(std::string(c.keys) + (c.typed ? ", typed" : ", piped"));
    Restart();
    pc().PutFile("in.txt", "a\r\n");
    pc().SetTyped(c.typed);
    EXPECT_EQ(Run("-S", c.keys), 1);
    EXPECT_EQ(pc().explanations(), 0);
    EXPECT_EQ(pc().out(), "");
    EXPECT_EQ(pc().notices(), std::string(c.notice).empty() ? std::vector<std::string>{}
                                                            : std::vector<std::string>{c.notice});
    EXPECT_EQ(pc().open_handles(), std::string(c.keys) == "\r" ? 0 : 1);
    ExpectGivenBack();
  }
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
  pc().PutFile("in.bin", all);
  EXPECT_EQ(Run("-U", "[\r]\rin.bin\rout.txt\r"), 0);
  EXPECT_EQ(pc().File("out.txt"), "[" + all.substr(0, 255) + "]\r\n");
  // The line cut at 255 characters is told at the end.
  ASSERT_EQ(pc().notices().size(), 1u);
  EXPECT_NE(pc().notices()[0].find("1 line longer than 255 characters was cut"), std::string::npos);
}

// The bytes of a name as typed, code page 437, are what the host is given.
TEST_F(LindraTest, NameBytesReachTheHostAsTyped) {
  pc().PutFile("in.txt", "x\r\n");
  EXPECT_EQ(Run("-S", "in.txt\rout\xff\x81.txt\r"), 0);
  EXPECT_EQ(pc().File("out\xff\x81.txt"), "Print \"x\"\r\n");
}

}  // namespace
