// What the end-to-end tests of lindra share: a folder of their own for the
// files, starting the program in the terminal, and checking runs of cells.
#ifndef LINDRA_TESTS_E2E_LINDRA_SESSION_H_
#define LINDRA_TESTS_E2E_LINDRA_SESSION_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "folder.h"
#include "pty_terminal.h"

namespace e2e {

// The shell's last lines before the program starts: a prompt and the command,
// leaving the cursor at column 0 of row 1.
inline const char* kShellPrefill = "$ lindra\r\n";

RunOptions Lindra(const Folder& folder, std::vector<std::string> args);

// Checks that the cells from (row, col) show text (UTF-8) in foreground fg
// on black; with fg cga::kDefault, in the terminal's own colours.
::testing::AssertionResult ShowsText(const PtyTerminal& term, int row, int col,
                                     const std::string& text, int fg);

// Waits until text shows and the cursor stands in column col: the program
// then waits at a prompt.
bool WaitForPrompt(PtyTerminal& term, const std::string& text, int col);
// After the program ended: the cursor shown and the terminal's modes as
// they were before it started.
void ExpectRestored(const PtyTerminal& term);
// The form's first prompt, its answer typed from column 21.
inline bool WaitForForm(PtyTerminal& term) { return WaitForPrompt(term, "-----····", 21); }

// n input lines "line 0" to "line n-1", each ended by CR LF.
std::string Lines(int n);

// The Enter key as the terminal sends it.
inline const char* kEnter = "\r";

}  // namespace e2e

#endif  // LINDRA_TESTS_E2E_LINDRA_SESSION_H_
