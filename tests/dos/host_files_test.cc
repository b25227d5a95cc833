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

TEST(HostFilesTest, CreateRefusesEveryFileThatAHandleHolds) {
  const FileOpsCase kCases[] = {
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
                  "0 0 0 0 0 0 \r\n", "", ""}};
  DosSession session;
  std::vector<DosBox*> boxes;
  for (const FileOpsCase& c : kCases) {
    boxes.push_back(&session.FileOps(c.calls));
    boxes.back()->Write("FIRST.TXT", kFirst);
    boxes.back()->Write("SECOND.TXT", kSecond);
  }
  const std::vector<Outcome> runs = session.Run();
  for (size_t i = 0; i < runs.size(); i++) {
    const FileOpsCase& c = kCases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runs[i].exit_code, 0);
    EXPECT_EQ(runs[i].output, c.results);
    EXPECT_EQ(boxes[i]->Read("FIRST.TXT"), c.first);
    EXPECT_EQ(boxes[i]->Read("SECOND.TXT"), c.second);
  }
}

}  // namespace
}  // namespace dos_e2e
