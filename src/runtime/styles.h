// The output styles that both programs offer, named by their options in any
// letter case: the interactive program takes its style's prefix and suffix,
// lindra-batch also its escaping, the extension of its outputs and the
// statement of a long line's pieces.
#ifndef LINDRA_RUNTIME_STYLES_H_
#define LINDRA_RUNTIME_STYLES_H_

#include <stdint.h>

#include "runtime/escape.h"

struct BuiltInStyle {
  const char* option;  // in capitals
  const char* prefix;
  const char* suffix;
  // What lindra-batch writes: its escaping, and the extension (with its
  // dot) that an output's name takes in place of its input's.
  Escaping escaping;
  const char* extension;
  // The prefix of each statement but the last of a line longer than 255
  // characters, which lindra-batch writes as several: the style's
  // statement that ends no line (the style's own where it ends none).
  const char* piece;
};

// Tested from the top down; -U, the user's own style, comes after these.
inline constexpr BuiltInStyle kStyles[] = {
    {"-P", "Write('", "');", kEscapePascal, ".inc", "Write('"},
    {"-PL", "WriteLn('", "');", kEscapePascal, ".inc", "Write('"},
    {"-S", "Print \"", "\"", kEscapePpl, ".pps", "Print \""},
    {"-SL", "Println \"", "\"", kEscapePpl, ".pps", "Print \""},
    {"-SF", "FDput \"", "\"", kEscapePpl, ".pps", "FDput \""},
    {"-SFL", "FDputln \"", "\"", kEscapePpl, ".pps", "FDput \""},
};

// The option of the user's own style, whose prefix and suffix the user gives.
inline constexpr char kUserStyleOption[] = "-U";

// The one upper-casing of an option: a-z raised to A-Z; every other byte,
// 80h-FFh included, stays as it is.
constexpr uint8_t UpperCase(uint8_t b) {
  return static_cast<uint8_t>(b >= 'a' && b <= 'z' ? b - 0x20 : b);
}

// Whether the n bytes at text are option (in capitals) in any letter case.
bool MatchesOption(const uint8_t* text, uint32_t n, const char* option);

// The built-in style that the n bytes at text name in any letter case, or
// nullptr.
const BuiltInStyle* FindStyle(const uint8_t* text, uint32_t n);

#endif  // LINDRA_RUNTIME_STYLES_H_
