// Windows' device names under Wine, as an input or an output of lindra.exe
// and lindra-batch.exe: Windows takes them for a device by the last part of
// the name alone, in any letter case, after any folder (which need not
// exist) and before any extension.  The console is refused with 5 as the
// terminal is on POSIX, the devices that are no file with 5 before anything
// is opened; NUL is read and written as /dev/null is.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "wine_session.h"

namespace e2e {
namespace {

// One run of either program with name as its input or its output, its
// standard streams piped (or standard output on stdout_file).
Piped RunWithName(const Folder& folder, bool batch, bool as_output, const std::string& name,
                  const std::string& stdout_file = "") {
  if (batch) {
    return RunBatchExePiped(
        folder, {"-SL", "-o", as_output ? name : "out.pps", as_output ? "in.txt" : name}, "",
        stdout_file);
  }
  return RunExePiped(folder, {"-SL"}, as_output ? "in.txt\n" + name + "\n" : name + "\nout.pps\n",
                     stdout_file);
}

void ExpectRefused(const std::vector<std::string>& names, const std::string& what) {
  for (const std::string& name : names) {
    for (const bool batch : {false, true}) {
      for (const bool as_output : {false, true}) {
        SCOPED_TRACE(std::string(batch ? "lindra-batch.exe, " : "lindra.exe, ") +
                     (as_output ? "output " : "input ") + name);
        Folder folder;
        folder.Write("in.txt", "one\r\n");
        ASSERT_EQ(mkdir(folder.Path("sub").c_str(), 0755), 0);
        const Piped run = RunWithName(folder, batch, as_output, name);
        EXPECT_EQ(run.code, 5) << run.err;
        EXPECT_EQ(run.err, std::string(batch ? "lindra-batch: " : "lindra: ") + name + ": the " +
                               (as_output ? "output" : "input") + " is " + what + "\r\n");
        EXPECT_EQ(run.out.find("Println"), std::string::npos) << run.out;
        EXPECT_EQ(FilesOf(folder), (std::vector<std::string>{"in.txt", "sub"}));
        EXPECT_EQ(folder.Read("in.txt"), "one\r\n");
      }
    }
  }
}

// Opened, the console gave "Invalid handle." and exit code 6 where the
// program has no console, and its keys or its screen where it has one.
TEST(ExeDevicesTest, TheConsoleByAnyOfItsNamesIsRefusedWithFive) {
  ExpectRefused({"CON", "con", "CONOUT$", "conin$", "Con.txt", "CONIN$.pps", "sub\\con",
                 "x:\\nonexistent\\CONOUT$.log", "con .txt", "con."},
                "the console, one of the program's own streams");
}

// Opened, COM1 read a serial line and AUX and PRN took their devices.
TEST(ExeDevicesTest, TheDevicesThatAreNoFileAreRefusedWithFive) {
  ExpectRefused({"AUX", "prn", "com1", "COM9.log", "Lpt1", "lpt9.txt", "x:\\nonexistent\\aux.txt",
                 "sub/prn", "COM\u00B2", "com1 .txt"},
                "a device of the machine, not a file");
}

// NUL keeps nothing and gives nothing: an output of no file, an input of no
// lines, in whatever folder it is named, also while standard output is the
// null device too.  In a folder that does not exist, it was "path not
// found".
TEST(ExeDevicesTest, NulIsReadAndWrittenAsTheNullDevice) {
  for (const std::string name :
       {"NUL", "nul", "NUL.pps", "sub\\nul", "nonexistent\\Nul", "x:\\nonexistent\\nul.txt"}) {
    for (const bool batch : {false, true}) {
      for (const bool as_output : {false, true}) {
        for (const std::string stdout_file : {"", "/dev/null"}) {
          SCOPED_TRACE(std::string(batch ? "lindra-batch.exe, " : "lindra.exe, ") +
                       (as_output ? "output " : "input ") + name + " " + stdout_file);
          Folder folder;
          folder.Write("in.txt", "one\r\n");
          ASSERT_EQ(mkdir(folder.Path("sub").c_str(), 0755), 0);
          const Piped run = RunWithName(folder, batch, as_output, name, stdout_file);
          EXPECT_EQ(run.code, 0) << run.err;
          EXPECT_EQ(run.err, "");
          if (!batch && stdout_file.empty()) {
            EXPECT_NE(run.out.find(as_output ? "Lines Converted : 1" : "Lines Converted : 0"),
                      std::string::npos)
                << run.out;
          }
          if (as_output) {
            EXPECT_EQ(FilesOf(folder), (std::vector<std::string>{"in.txt", "sub"}));
          } else {
            EXPECT_EQ(folder.Read("out.pps"), "");
          }
        }
      }
    }
  }
  // Both ends at once, standard output on the null device too.
  Folder folder;
  const Piped run = RunBatchExePiped(folder, {"-SL", "-o", "nul", "sub\\NUL.txt"}, "", "/dev/null");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(FilesOf(folder), std::vector<std::string>{});
}

// At a console, CON as an output wrote the conversion on the screen and
// ended with 0, and as an input read the keys.
TEST(ExeDevicesTest, AtAConsoleTheConsoleIsRefusedAsAnInputAndAnOutput) {
  for (const char* name : {"con", "CONOUT$", "CONIN$"}) {
    for (const bool as_output : {false, true}) {
      SCOPED_TRACE(std::string(as_output ? "output " : "input ") + name);
      Folder folder;
      folder.Write("in.txt", "one\r\n");
      RunOptions options = LindraExe(folder, {});
      options.args = {LINDRA_BATCH_EXE, "-SL", "-o", as_output ? name : "out.pps",
                      as_output ? "in.txt" : name};
      options.stderr_to_pipe = true;
      PtyTerminal term(options);
      EXPECT_EQ(term.WaitExit(), 5) << term.ScreenText();
      EXPECT_EQ(term.ScreenText().find("Println"), std::string::npos) << term.ScreenText();
      EXPECT_EQ(term.Stderr(), std::string("lindra-batch: ") + name + ": the " +
                                   (as_output ? "output" : "input") +
                                   " is the console, one of the program's own streams\r\n");
      EXPECT_EQ(FilesOf(folder), std::vector<std::string>{"in.txt"});
    }
  }
  // lindra.exe's form: CON as the input to convert.
  Folder folder;
  RunOptions options = LindraExe(folder, {"-SL"});
  options.stderr_to_pipe = true;
  PtyTerminal term(options);
  ASSERT_TRUE(WaitForExeForm(term));
  term.Send(std::string("CON") + kEnter);
  EXPECT_EQ(term.WaitExit(), 5) << term.ScreenText();
  EXPECT_EQ(term.Stderr(),
            "lindra: CON: the input is the console, one of the program's own streams\r\n");
}

}  // namespace
}  // namespace e2e
