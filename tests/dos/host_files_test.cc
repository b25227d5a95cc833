// The DOS host's file calls in DOSBox, through FILEOPS.COM: creating a file
// that one of the program's handles holds is refused, whichever handle and
// whichever name, as on POSIX, unless it is a device that holds nothing.
#include <gtest/gtest.h>

#include <string>

#include "dos_box.h"

namespace dos_e2e {
namespace {

const std::string kFirst = "first\r\n";
const std::string kSecond = "second\r\n";

struct FileOpsCase {
  const char* name;
  const char* calls;    // FILEOPS.COM's command tail
  const char* results;  // what it writes: each call's error number
  std::string first;    // what FIRST.TXT then holds
  std::string second;   // and SECOND.TXT
};

void PrintTo(const FileOpsCase& c, std::ostream* os) { *os << c.name; }

class HostFilesTest : public ::testing::TestWithParam<FileOpsCase> {};

TEST_P(HostFilesTest, CreateRefusesEveryFileThatAHandleHolds) {
  DosBox box;
  box.Write("FIRST.TXT", kFirst);
  box.Write("SECOND.TXT", kSecond);
  Outcome run = box.FileOps(GetParam().calls);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.output, GetParam().results);
  EXPECT_EQ(box.Read("FIRST.TXT"), GetParam().first);
  EXPECT_EQ(box.Read("SECOND.TXT"), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    Create, HostFilesTest,
    ::testing::Values(
        FileOpsCase{"TheFirstFileOpened", "oFIRST.TXT cFIRST.TXT", "0 5 \r\n", kFirst, kSecond},
        FileOpsCase{"AFileOpenedLater", "oFIRST.TXT oSECOND.TXT cSECOND.TXT cFIRST.TXT",
                    "0 0 5 5 \r\n", kFirst, kSecond},
        FileOpsCase{"AFileOpenedLaterByOtherNames",
                    "oFIRST.TXT oSECOND.TXT csecond.txt cC:\\.\\SECOND.TXT", "0 0 5 5 \r\n", kFirst,
                    kSecond},
        FileOpsCase{"AFileBeingWritten", "cSECOND.TXT cSECOND.TXT", "0 5 \r\n", kFirst, ""},
        // A device that holds nothing to spoil may be opened and created at
        // once; the console, which shows the screen, is never the output.
        FileOpsCase{"NulWhichHoldsNothing", "oNUL cNUL cnul", "0 0 0 \r\n", kFirst, kSecond},
        FileOpsCase{"TheConsole", "oCON cCON", "0 5 \r\n", kFirst, kSecond},
        FileOpsCase{"TheConsoleThatShowsTheScreen", "cCON", "5 \r\n", kFirst, kSecond},
        FileOpsCase{"NoneOnceClosed",
                    "oFIRST.TXT oSECOND.TXT xSECOND.TXT cSECOND.TXT xFIRST.TXT cFIRST.TXT",
                    "0 0 0 0 0 0 \r\n", "", ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace dos_e2e
