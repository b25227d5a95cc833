// How the characters of a line are written inside the string literal that
// a style's prefix opens and its suffix closes, so that the output compiles
// and prints the line exactly.  Each style has a table of what each byte
// needs; a line with no byte that needs anything is copied as it stands.
#ifndef LINDRA_RUNTIME_ESCAPE_H_
#define LINDRA_RUNTIME_ESCAPE_H_

#include <stdint.h>

enum Escaping : uint8_t {
  // Every byte as it stands: the interactive program's output, -U, --raw.
  kEscapeNone,
  // PPL: each " doubled ("" in a literal stands for one ").
  kEscapePpl,
  // Pascal: each ' doubled; each control code (00h to 1Fh, 7Fh) written as
  // #nn, in decimal, outside the quotes, which close before it and open
  // again behind it: it's<ESC>[0m gives it''s'#27'[0m.
  kEscapePascal,
};

// The most bytes that n characters become, the closing of the quotes
// included.
constexpr uint32_t EscapedMost(uint32_t n) { return 5 * n + 1; }

// Whether any of the n bytes at from needs escaping; up to 15 bytes behind
// them may be read.
bool NeedsEscape(const uint8_t* from, uint32_t n, Escaping escaping);

// Writes the n bytes at from, escaped, to to and returns the end of what
// it wrote.  *outside tells whether a control code left the quotes closed,
// before and after, so that a line may go in pieces; EndEscaped opens them
// again at the line's end.
uint8_t* WriteEscaped(uint8_t* to, const uint8_t* from, uint32_t n, Escaping escaping,
                      bool* outside);
uint8_t* EndEscaped(uint8_t* to, bool* outside);

#endif  // LINDRA_RUNTIME_ESCAPE_H_
