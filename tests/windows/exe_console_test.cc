// lindra.exe leaves the console as it found it on every way out: its input
// and output modes, the cursor's size and visibility and the text
// attribute, as CONPROBE.EXE reads them in the same console before and
// after the run.
#include <gtest/gtest.h>

#include <algorithm>

#include "wine_session.h"

namespace e2e {
namespace {

// The Windows name of a file of the build machine: Wine's drive Z: is its
// whole file system.
std::string WindowsPath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

struct Way {
  const char* what;
  std::vector<std::string> args;
  std::string keys;  // typed once the form shows; none for the usage screen
  int code;
  std::vector<std::string> env;
  int rows;
  // Once the program is well into its run: keys typed one at a time, a
  // little apart.
  std::string then;
};

TEST(ExeConsoleTest, EveryWayOutLeavesTheConsoleAsItWasFound) {
  const Way ways[] = {
      {"the usage screen", {}, "", 1, {}, 25, ""},
      {"an invalid option", {"-X"}, "", 1, {}, 25, ""},
      {"a conversion", {"-SL"}, "in.txt\rout.pps\r", 0, {}, 25, ""},
      {"a conversion without colour", {"-SL"}, "in.txt\rout.pps\r", 0, {"NO_COLOR=1"}, 25, ""},
      {"an empty name", {"-SL"}, "\r", 1, {}, 25, ""},
      {"a missing input", {"-SL"}, "missing.txt\r", 2, {}, 25, ""},
      {"a run-time error", {"-SL"}, "in.txt\rnodir\\out.pps\r", 3, {}, 25, ""},
      {"Ctrl-C at a prompt", {"-SL"}, "in\x03", 255, {}, 25, ""},
      // Scrolling writes line ends in the colour of the new row.
      {"a run that scrolls the console", {"-SL"}, "in.txt\rout.pps\r", 0, {}, 6, ""},
      // The cursor is hidden during the run; the second Ctrl-C ends the
      // program from the console's control handler.
      {"a second Ctrl-C", {"-SL"}, "\\dev\\zero\r\\dev\\null\r", 255, {}, 25, "\x03\x03"},
  };

  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    Folder folder;
    folder.Write("in.txt", "one\r\ntwo\r\n");
    std::vector<std::string> args = {WindowsPath(folder.Path("report.txt")),
                                     WindowsPath(LINDRA_EXE)};
    args.insert(args.end(), way.args.begin(), way.args.end());
    RunOptions options = LindraExe(folder, {});
    options.args = {CONPROBE_EXE};
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.env_extra.insert(options.env_extra.end(), way.env.begin(), way.env.end());
    options.rows = way.rows;
    PtyTerminal term(options);
    if (!way.keys.empty()) {
      ASSERT_TRUE(WaitForExeForm(term)) << term.ScreenText();
      term.Send(way.keys);
    }
    if (!way.then.empty()) {
      ASSERT_TRUE(term.WaitForText("Working [ ]")) << term.ScreenText();
      term.WaitFor([] { return false; }, 1000);
      for (char key : way.then) {
        term.Send(std::string(1, key));
        term.WaitFor([] { return false; }, 300);
      }
    }
    EXPECT_EQ(term.WaitExit(), way.code) << term.ScreenText();
    const std::string report = folder.Read("report.txt");
    const size_t after = report.find("after ");
    ASSERT_NE(after, std::string::npos) << report;
    // The probe's own state, so that defaults put back would be seen.
    EXPECT_NE(report.find("in 7 out 1 cursor 50 1 attr 1e"), std::string::npos) << report;
    EXPECT_EQ(report.substr(after + 6), report.substr(7, after - 7)) << report;
  }
}

}  // namespace
}  // namespace e2e
