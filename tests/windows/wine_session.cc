/*
 * Starts the Windows programs under Wine, and the POSIX ones directly, for tests that compare the
 * two. The piped runners each build a command line and hand it to Run, which forks, wires up three
 * pipes, sets the folder and environment, and leaves feeding and reading to FeedAndCollect.
 * Terminal tests instead get their options from LindraExe, wait with the prompt helpers until keys
 * can be typed, and check the drawn cells with ShowsConsoleText.
 */
#include "wine_session.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <codecvt>
#include <filesystem>
#include <locale>

namespace e2e {
namespace {

// A prefix of its own, no output of Wine's, and no window system to try.
// Wine's console draws in the character set of the locale, and the tests
// read the terminal as UTF-8: without a UTF-8 locale (a CI machine often has
// none set) every character beyond ASCII would show as '?'.
std::vector<std::string> WineEnvironment() {
  // LC_ALL outranks LANG and the other LC_ variables, so the caller's locale cannot get through.
  // In Run, the two entries ending in "=" remove their variables.
  return {std::string("WINEPREFIX=") + WINE_PREFIX, "WINEDEBUG=-all",
          "DISPLAY=", "WAYLAND_DISPLAY=", "LC_ALL=C.UTF-8"};
}

// One char32_t per code point, so that an index into the result can serve as a column. Malformed
// UTF-8 makes from_bytes throw std::range_error.
std::u32string Decode(const std::string& utf8) {
  std::wstring_convert<std::codecvt_utf8<char32_t>, char32_t> convert;
  return convert.from_bytes(utf8);
}

std::string Encode(const std::u32string& text) {
  std::wstring_convert<std::codecvt_utf8<char32_t>, char32_t> convert;
  return convert.to_bytes(text);
}

Piped Run(const std::vector<std::string>& command, const std::vector<std::string>& env_extra,
          const std::string& cwd, const std::string& keys, const std::string& stdout_file) {
  // execv wants writable char pointers, so argv points into this copy, which must not change until
  // the exec.
  std::vector<std::string> words = command;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = env_extra;
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The child must not keep in[1]: while it held a write end of its own input, it would never
    // see the end of the keys.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (chdir(cwd.c_str()) != 0) _exit(120);
    // Opened after chdir, so a relative name lands in cwd. Standard output then no longer leads to
    // the pipe, which yields nothing.
    if (!stdout_file.empty()) {
      const int file = open(stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (file < 0 || dup2(file, 1) < 0) _exit(121);
      close(file);
    }
    for (std::string& e : env) {
      // "NAME=" takes the name out of the environment.
      if (e.back() == '=') {
        // "DISPLAY=" becomes unsetenv("DISPLAY"): removed, not set to an empty value.
        unsetenv(e.substr(0, e.size() - 1).c_str());
      } else {
        // putenv keeps the pointer instead of copying, so env has to live until execv.
        putenv(e.data());
      }
    }
    // No PATH search is done, so the command's first word must be a path. execv returns only on
    // failure.
    execv(argv[0], argv.data());
    _exit(127);
  }
  // The parent drops the child's ends; with out[1] or err[1] still open here, reading would never
  // reach end of file.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  return FeedAndCollect(pid, in[1], keys, out[0], err[0], 20000);
}

// The Windows programs run: the build's, or those that LINDRA_TEST_EXE and
// LINDRA_TEST_BATCH_EXE name (the release test gives those of the release's
// archive).
std::string ProgramUnderTest(const char* variable, const char* built) {
  // A variable that is set but empty counts as not set.
  const char* named = getenv(variable);
  return named != nullptr && *named != '\0' ? named : built;
}
std::string Exe() { return ProgramUnderTest("LINDRA_TEST_EXE", LINDRA_EXE); }
std::string BatchExe() { return ProgramUnderTest("LINDRA_TEST_BATCH_EXE", LINDRA_BATCH_EXE); }

}  // namespace

std::vector<std::string> FilesOf(const Folder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no particular order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

// Wine is the program and the exe its first argument, so {"-SL"} runs as Wine, exe, -SL. Callers
// may still change the result, such as its size or environment, before starting the terminal.
RunOptions LindraExe(const Folder& folder, std::vector<std::string> args) {
  RunOptions options;
  options.program = WINE_BINARY;
  options.args = {Exe()};
  options.args.insert(options.args.end(), args.begin(), args.end());
  options.cwd = folder.Path();
  options.env_extra = WineEnvironment();
  return options;
}

bool WaitForExePrompt(PtyTerminal& term, const std::string& text) {
  // If the text never shows, the wait for ECHO to go off is skipped.
  return term.WaitForText(text) && term.WaitFor([&] { return !(term.ModesNow().c_lflag & ECHO); });
}

bool WaitForExeForm(PtyTerminal& term) {
  return WaitForPrompt(term, "-----····", 21) && WaitForExePrompt(term, "-----····");
}

::testing::AssertionResult ShowsConsoleText(const PtyTerminal& term, int row, int col,
                                            const std::string& text, int fg) {
  // Wine leaves light grey to the terminal, so kLightGrey is expected as kDefault, and the two
  // cannot be told apart here.
  const int want_fg = fg == cga::kLightGrey ? cga::kDefault : fg;
  const std::u32string want = Decode(text);
  for (size_t i = 0; i < want.size(); i++) {
    PtyTerminal::Cell cell = term.CellAt(row, col + static_cast<int>(i));
    // A cell never written holds no characters and passes for a space.
    std::u32string shown = cell.chars.empty() ? U" " : cell.chars;
    if (shown != std::u32string(1, want[i]) || cell.fg != want_fg || cell.bg != cga::kDefault) {
      return ::testing::AssertionFailure()
             << "row " << row << " col " << col + i << ": shows '" << Encode(shown) << "' fg "
             << cell.fg << " bg " << cell.bg << ", want '" << Encode(std::u32string(1, want[i]))
             << "' fg " << want_fg << "\nrow text: " << term.RowText(row) << "\n"
             << term.ScreenText();
    }
  }
  return ::testing::AssertionSuccess();
}

Piped RunExePiped(const Folder& folder, const std::vector<std::string>& args,
                  const std::string& keys, const std::string& stdout_file) {
  std::vector<std::string> command = {WINE_BINARY, Exe()};
  command.insert(command.end(), args.begin(), args.end());
  return Run(command, WineEnvironment(), folder.Path(), keys, stdout_file);
}

Piped RunExeReadingFrom(const Folder& folder, const std::vector<std::string>& args,
                        const std::string& stdin_path) {
  // The word after the script becomes $0 and stdin_path $1; after the shift, "$@" is Wine, the exe
  // and args. The path is opened in folder, so "." is the folder itself. exec replaces the shell,
  // so the exit code is the program's.
  std::vector<std::string> command = {
      "/bin/sh", "-c", "f=$1; shift; exec \"$@\" < \"$f\"", "sh", stdin_path, WINE_BINARY, Exe()};
  command.insert(command.end(), args.begin(), args.end());
  return Run(command, WineEnvironment(), folder.Path(), "", "");
}

Piped RunPosixPiped(const Folder& folder, const std::vector<std::string>& args,
                    const std::string& keys) {
  std::vector<std::string> command = {LINDRA_BINARY};
  command.insert(command.end(), args.begin(), args.end());
  // With no extra entries, the program inherits the tests' environment as it is.
  return Run(command, {}, folder.Path(), keys, "");
}

Piped RunBatchExePiped(const Folder& folder, const std::vector<std::string>& args,
                       const std::string& keys, const std::string& stdout_file) {
  std::vector<std::string> command = {WINE_BINARY, BatchExe()};
  command.insert(command.end(), args.begin(), args.end());
  return Run(command, WineEnvironment(), folder.Path(), keys, stdout_file);
}

Piped RunBatchExeRedirected(const Folder& folder, const std::vector<std::string>& args,
                            const std::string& redirections) {
  // The redirections become part of the script, so the shell interprets them: ">&-" gives exec
  // "$@" >&-. The args travel through "$@" and are not split or expanded.
  std::vector<std::string> command = {"/bin/sh", "-c",        "exec \"$@\" " + redirections,
                                      "sh",      WINE_BINARY, LINDRA_BATCH_EXE};
  command.insert(command.end(), args.begin(), args.end());
  return Run(command, WineEnvironment(), folder.Path(), "", "");
}

Piped RunPosixBatchPiped(const Folder& folder, const std::vector<std::string>& args,
                         const std::string& keys) {
  std::vector<std::string> command = {LINDRA_BATCH_BINARY};
  command.insert(command.end(), args.begin(), args.end());
  return Run(command, {}, folder.Path(), keys, "");
}

}  // namespace e2e
