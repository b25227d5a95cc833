/*
 * Looks options up in kStyles by their whole length, so -S and -SL stay apart.
 */
#include "runtime/styles.h"

bool MatchesOption(const uint8_t* text, uint32_t n, const char* option) {
  uint32_t i = 0;
  for (; i < n; i++) {
    // Testing option's terminator first stops a longer text there.
    if (option[i] == '\0' || UpperCase(text[i]) != static_cast<uint8_t>(option[i])) return false;
  }
  return option[i] == '\0';
}

const BuiltInStyle* FindStyle(const uint8_t* text, uint32_t n) {
  for (const BuiltInStyle& style : kStyles) {
    if (MatchesOption(text, n, style.option)) return &style;
  }
  return nullptr;
}
