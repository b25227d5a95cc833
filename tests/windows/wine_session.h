// What the tests of lindra.exe share: running it under Wine, in the
// pseudo-terminal of tests/e2e/ or with its standard streams piped, and the
// cells as Wine's console draws them on a terminal.
//
// Wine's console keeps its own screen buffer and draws it on the terminal
// with escape sequences; it takes its buffer to begin at the top of the
// terminal, whatever the terminal showed before.  So the program starts at
// row 0 of a fresh terminal here, and rows are checked from there.
#ifndef LINDRA_TESTS_WINDOWS_WINE_SESSION_H_
#define LINDRA_TESTS_WINDOWS_WINE_SESSION_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "child_output.h"
#include "lindra_session.h"
#include "pty_terminal.h"

namespace e2e {

// The row at which lindra.exe starts, its cursor where Wine's console has it.
inline constexpr int kStartRow = 0;

// The names in folder, sorted.
std::vector<std::string> FilesOf(const Folder& folder);

// Runs lindra.exe with args under Wine in folder, in a terminal that shows
// nothing yet.
RunOptions LindraExe(const Folder& folder, std::vector<std::string> args);

// Waits until text shows and Wine's console takes the keys one at a time:
// it puts the terminal in raw mode only once the program waits for a key,
// and keys typed before that would be echoed by the terminal itself.
bool WaitForExePrompt(PtyTerminal& term, const std::string& text);
// The form's first prompt, its answer typed from column 21.
bool WaitForExeForm(PtyTerminal& term);

// The cells from (row, col) show text (UTF-8) in the PC colour fg as Wine
// draws a cell on black: it leaves the background and light grey to the
// terminal's own colours.  With fg cga::kDefault: no colour at all.
::testing::AssertionResult ShowsConsoleText(const PtyTerminal& term, int row, int col,
                                            const std::string& text, int fg);

// Runs lindra.exe (or, for comparison, the POSIX program) in folder with
// standard input fed from keys and then closed, standard output and error
// read back; no terminal anywhere.  With a stdout_file (a name in folder),
// standard output goes to that file instead, as with `lindra.exe > name`.
Piped RunExePiped(const Folder& folder, const std::vector<std::string>& args,
                  const std::string& keys, const std::string& stdout_file = "");
// lindra.exe with standard input opened on stdin_path, as `lindra.exe <
// stdin_path`.
Piped RunExeReadingFrom(const Folder& folder, const std::vector<std::string>& args,
                        const std::string& stdin_path);
Piped RunPosixPiped(const Folder& folder, const std::vector<std::string>& args,
                    const std::string& keys);
// The same for lindra-batch.exe, and for the POSIX lindra-batch.
Piped RunBatchExePiped(const Folder& folder, const std::vector<std::string>& args,
                       const std::string& keys = "", const std::string& stdout_file = "");
// lindra-batch.exe with the shell's redirections of its standard streams
// (`<&-`, `>&-`), the others piped.
Piped RunBatchExeRedirected(const Folder& folder, const std::vector<std::string>& args,
                            const std::string& redirections);
Piped RunPosixBatchPiped(const Folder& folder, const std::vector<std::string>& args,
                         const std::string& keys = "");

}  // namespace e2e

#endif  // LINDRA_TESTS_WINDOWS_WINE_SESSION_H_
