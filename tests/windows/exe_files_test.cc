// lindra.exe's files under Wine: the output that names the input, by any
// name, is refused before it is emptied; a name that Windows would change
// is refused before anything is opened; devices; a full disk is error 101.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "wine_session.h"

namespace e2e {
namespace {

TEST(ExeFilesTest, AnOutputThatNamesTheInputIsRefusedWithFiveAndTheInputKept) {
  const std::string input = "one\r\ntwo\r\n";
  for (const char* name :
       {"in.txt", "IN.TXT", "In.Txt", ".\\in.txt", "sub\\..\\in.txt", "link.txt"}) {
    Folder folder;
    folder.Write("in.txt", input);
    ASSERT_EQ(link(folder.Path("in.txt").c_str(), folder.Path("link.txt").c_str()), 0);
    ASSERT_EQ(mkdir(folder.Path("sub").c_str(), 0755), 0);
    RunOptions options = LindraExe(folder, {"-SL"});
    options.stderr_to_pipe = true;
    PtyTerminal term(options);
    ASSERT_TRUE(WaitForExeForm(term));
    term.Send(std::string("in.txt") + kEnter + name + kEnter);
    EXPECT_EQ(term.WaitExit(), 5) << name;
    EXPECT_EQ(folder.Read("in.txt"), input) << name;
    EXPECT_NE(term.ScreenText().find("Runtime error 005 at 0002:"), std::string::npos)
        << name << "\n"
        << term.ScreenText();
    EXPECT_EQ(term.Stderr(), std::string("lindra: ") + name + ": the output is the input file\r\n");
  }
}

// lindra.exe -SL > out.pps, with out.pps also the output's name.
TEST(ExeFilesTest, AnOutputThatIsTheProgramsOwnStandardOutputIsRefusedWithFive) {
  Folder folder;
  folder.Write("in.txt", "one\r\n");
  Piped run = RunExePiped(folder, {"-SL"}, "in.txt\nOUT.PPS\n", "out.pps");
  EXPECT_EQ(run.code, 5);
  EXPECT_EQ(run.err, "lindra: OUT.PPS: the output is the program's own standard output\r\n");
  // What the program wrote to its standard output is there whole: the
  // transcript and the report after it.
  const std::string out = folder.Read("out.pps");
  EXPECT_EQ(out.rfind("┌─■ File To Convert.:in.txt\n", 0), 0u) << out;
  EXPECT_NE(out.find("Runtime error 005 at 0002:"), std::string::npos) << out;
  EXPECT_EQ(folder.Read("in.txt"), "one\r\n");
}

// Windows drops the dots and blanks that end a component of a path, so
// `trail.` opened and emptied `trail`.  Such a name is refused with Windows'
// error for an invalid name (DOS 3) before anything is opened, as input and
// as output.
TEST(ExeFilesTest, ANameThatWindowsWouldChangeIsRefusedBeforeAnythingIsOpened) {
  const std::string kept = "keep me\r\n";
  for (const char* name :
       {"trail.", "trail ", "trail..", "trail. ", "sub.\\trail", "sub \\trail"}) {
    for (const bool as_output : {true, false}) {
      Folder folder;
      folder.Write("in.txt", "one\r\n");
      folder.Write("trail", kept);
      ASSERT_EQ(mkdir(folder.Path("sub").c_str(), 0755), 0);
      folder.Write("sub/trail", kept);
      const std::string keys =
          as_output ? std::string("in.txt\n") + name + "\n" : std::string(name) + "\nout.pps\n";
      Piped run = RunExePiped(folder, {"-SL"}, keys);
      SCOPED_TRACE(std::string(as_output ? "output " : "input ") + "\"" + name + "\"");
      EXPECT_EQ(run.code, 3);
      const std::string line = std::string("lindra: ") + name + ": ";
      EXPECT_EQ(run.err.rfind(line, 0), 0u) << run.err;
      EXPECT_GT(run.err.size(), line.size() + 2) << "no reason: " << run.err;
      EXPECT_EQ(run.err.find("\r\n"), run.err.size() - 2) << run.err;
      EXPECT_EQ(run.out.find("Runtime error 003 at 0002:") != std::string::npos, as_output)
          << run.out;
      EXPECT_EQ(folder.Read("trail"), kept);
      EXPECT_EQ(folder.Read("sub/trail"), kept);
      EXPECT_FALSE(folder.Exists("out.pps"));
    }
  }
}

// Windows takes `.` and `..` out of a name before it looks at the disk, so
// that `keep.txt\.` and `nonexist\..\keep.txt` opened and emptied keep.txt,
// where no folder stands for the part before the dots.  Such a name is
// refused before anything is opened, with the number that the POSIX program
// gives for the same name (path not found, 3), as input and as output.
TEST(ExeFilesTest, DotsAfterAFileOrAMissingFolderAreRefusedAsOnPosix) {
  const std::string kept = "keep me\r\n";
  for (const char* name : {"keep.txt\\.", "keep.txt/.", "keep.txt\\..", "keep.txt\\..\\keep.txt",
                           "nonexist\\..\\keep.txt", "nonexist/../keep.txt",
                           "sub\\nonexist\\..\\..\\keep.txt", "sub\\keep.txt\\.\\"}) {
    for (const bool as_output : {true, false}) {
      std::string posix_name = name;
      std::replace(posix_name.begin(), posix_name.end(), '\\', '/');
      const std::string keys =
          as_output ? std::string("in.txt\n") + name + "\n" : std::string(name) + "\nout.pps\n";
      const std::string posix_keys =
          as_output ? "in.txt\n" + posix_name + "\n" : posix_name + "\nout.pps\n";
      SCOPED_TRACE(std::string(as_output ? "output " : "input ") + "\"" + name + "\"");
      int posix_code = -1;
      for (const bool windows : {false, true}) {
        Folder folder;
        folder.Write("in.txt", "one\r\n");
        folder.Write("keep.txt", kept);
        ASSERT_EQ(mkdir(folder.Path("sub").c_str(), 0755), 0);
        folder.Write("sub/keep.txt", kept);
        Piped run = windows ? RunExePiped(folder, {"-SL"}, keys)
                            : RunPosixPiped(folder, {"-SL"}, posix_keys);
        if (!windows) {
          posix_code = run.code;
          EXPECT_EQ(run.code, 3) << "POSIX: " << run.err;
        } else {
          EXPECT_EQ(run.code, posix_code) << run.err;
          const std::string line = std::string("lindra: ") + name + ": ";
          EXPECT_EQ(run.err.rfind(line, 0), 0u) << run.err;
        }
        EXPECT_EQ(folder.Read("keep.txt"), kept) << (windows ? "Windows" : "POSIX");
        EXPECT_EQ(folder.Read("sub/keep.txt"), kept) << (windows ? "Windows" : "POSIX");
        EXPECT_FALSE(folder.Exists("out.pps")) << (windows ? "Windows" : "POSIX");
      }
    }
  }
}

// NUL holds nothing to spoil, as /dev/null: it may be both the input and the
// output, and the output while it is standard output.
TEST(ExeFilesTest, NulMayBeTheInputAndTheOutput) {
  Folder folder;
  Piped run = RunExePiped(folder, {"-SL"}, "NUL\nnul\n");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("Lines Converted : 0"), std::string::npos) << run.out;
}

// CON as the output is the console that shows the form: refused with 5 as
// the terminal that shows the form is on POSIX, and the conversion does not
// land on the screen.
TEST(ExeFilesTest, TheConsoleAsTheOutputIsRefusedWithFive) {
  for (const char* name : {"CON", "con", "CONOUT$"}) {
    Folder folder;
    folder.Write("in.txt", "one\r\n");
    RunOptions options = LindraExe(folder, {"-SL"});
    options.stderr_to_pipe = true;
    PtyTerminal term(options);
    ASSERT_TRUE(WaitForExeForm(term));
    term.Send(std::string("in.txt") + kEnter + name + kEnter);
    EXPECT_EQ(term.WaitExit(), 5) << name;
    EXPECT_NE(term.ScreenText().find("Runtime error 005 at 0002:"), std::string::npos)
        << name << "\n"
        << term.ScreenText();
    EXPECT_EQ(term.ScreenText().find("Println"), std::string::npos) << term.ScreenText();
    EXPECT_EQ(term.Stderr(),
              std::string("lindra: ") + name +
                  ": the output is the console, one of the program's own streams\r\n");
  }
}

TEST(ExeFilesTest, AFullDiskEndsWith101AfterTheReport) {
  Folder folder;
  folder.Write("in.txt", Lines(2000));
  RunOptions options = LindraExe(folder, {"-SL"});
  options.stderr_to_pipe = true;
  PtyTerminal term(options);
  ASSERT_TRUE(WaitForExeForm(term));
  // Wine takes a name from the root as one on its drive of the whole file
  // system, so this is the Linux /dev/full.
  term.Send(std::string("in.txt") + kEnter + "\\dev\\full" + kEnter);
  EXPECT_EQ(term.WaitExit(), 101);
  EXPECT_NE(term.ScreenText().find("Runtime error 101 at 0003:"), std::string::npos)
      << term.ScreenText();
  EXPECT_EQ(term.Stderr().rfind("lindra: \\dev\\full: ", 0), 0u) << term.Stderr();
}

}  // namespace
}  // namespace e2e
