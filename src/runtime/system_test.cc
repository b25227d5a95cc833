#include "runtime/system.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/fake_pc.h"

namespace {

TEST(IOResultTest, ReturnsTheCodeOnceThenZero) {
  SetIOResult(2);
  SetIOResult(5);  // the first failure stands
  EXPECT_EQ(IOResultCode(), 2);
  EXPECT_EQ(IOResultCode(), 0);
}

// Runs fn on a new machine; returns what it wrote to standard output and
// its exit code.
std::pair<std::string, int> RunChild(void (*fn)()) {
  fake::Machine& pc = fake::Start();
  const int code = fake::RunToExit(fn);
  return {pc.out(), code};
}

TEST(RunTimeErrorTest, ReportsThreeDigitsAndTheHexPlaceThenExitsWithTheNumber) {
  struct Case {
    void (*fn)();
    std::string report;
    int code;
  } cases[] = {
      {[] { RunTimeError(5, 2, 0x41); }, "Runtime error 005 at 0002:0041.\r\n", 5},
      {[] { RunTimeError(101, 3, 0xABC); }, "Runtime error 101 at 0003:0ABC.\r\n", 101},
      {[] { RunTimeError(162, 0xFFFF, 0); }, "Runtime error 162 at FFFF:0000.\r\n", 162},
      {[] {
         SetIOResult(3);
         IOCheck(1, 20);
       },
       "Runtime error 003 at 0001:0014.\r\n", 3},
      {[] { IOCheck(1, 20); }, "", fake::kReturned},  // nothing pending: the program goes on
      {[] { HaltProgram(300); }, "", 300 & 0xFF},
  };
  for (const Case& c : cases) {
    auto [out, code] = RunChild(c.fn);
    EXPECT_EQ(out, c.report);
    EXPECT_EQ(code, c.code);
  }
}

}  // namespace
