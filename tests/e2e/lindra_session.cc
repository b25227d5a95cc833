/*
 * Sets up runs of the program in a test folder and checks what the terminal shows. A test builds
 * its options here, waits for a prompt before typing, then compares cells or, after the exit,
 * terminal modes.
 */
#include "lindra_session.h"

#include <codecvt>
#include <locale>

namespace e2e {

RunOptions Lindra(const Folder& folder, std::vector<std::string> args) {
  RunOptions options;
  options.args = std::move(args);
  options.cwd = folder.Path();
  options.prefill = kShellPrefill;
  return options;
}

namespace {

std::u32string Decode(const std::string& utf8) {
  // With no error string given to the converter, malformed UTF-8 throws std::range_error.
  std::wstring_convert<std::codecvt_utf8<char32_t>, char32_t> convert;
  return convert.from_bytes(utf8);
}

std::string Encode(const std::u32string& text) {
  std::wstring_convert<std::codecvt_utf8<char32_t>, char32_t> convert;
  return convert.to_bytes(text);
}

}  // namespace

::testing::AssertionResult ShowsText(const PtyTerminal& term, int row, int col,
                                     const std::string& text, int fg) {
  std::u32string want = Decode(text);
  // Each code point takes one column: "in.txt" from column 21 checks columns 21 to 26. Empty text
  // succeeds unchecked.
  for (size_t i = 0; i < want.size(); i++) {
    PtyTerminal::Cell cell = term.CellAt(row, col + static_cast<int>(i));
    // A cell holding no characters counts as a blank, so a space in text matches it.
    std::u32string shown = cell.chars.empty() ? U" " : cell.chars;
    int bg = fg == cga::kDefault ? cga::kDefault : cga::kBlack;
    if (shown != std::u32string(1, want[i]) || cell.fg != fg || cell.bg != bg) {
      return ::testing::AssertionFailure()
             << "row " << row << " col " << col + i << ": shows '" << Encode(shown) << "' fg "
             << cell.fg << " bg " << cell.bg << ", want '" << Encode(std::u32string(1, want[i]))
             << "' fg " << fg << " bg " << bg << "\nrow text: " << term.RowText(row) << "\n"
             << term.ScreenText();
    }
  }
  return ::testing::AssertionSuccess();
}

std::string Lines(int n) {
  std::string text;
  for (int i = 0; i < n; i++) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

bool WaitForPrompt(PtyTerminal& term, const std::string& text, int col) {
  return term.WaitFor(
      [&] { return term.ScreenText().find(text) != std::string::npos && term.CursorCol() == col; });
}

void ExpectRestored(const PtyTerminal& term) {
  EXPECT_TRUE(term.CursorVisible());
  EXPECT_TRUE(SameModes(term.ModesBefore(), term.ModesAfter()))
      << ModesToString(term.ModesBefore()) << "\n"
      << ModesToString(term.ModesAfter());
}

}  // namespace e2e
