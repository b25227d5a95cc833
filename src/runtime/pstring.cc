/*
 * Fills counted strings from C literals and compares them by length, then bytes.
 */
#include "runtime/pstring.h"

void StrAssign(String& s, const char* literal) {
  uint8_t n = 0;
  // Stopping at 255 also keeps n from wrapping to 0.
  while (n < 255 && literal[n] != '\0') {
    s.text[n] = static_cast<uint8_t>(literal[n]);
    n++;
  }
  s.length = n;
}

bool StrEqual(const String& a, const String& b) {
  if (a.length != b.length) return false;
  for (uint8_t i = 0; i < a.length; i++) {
    if (a.text[i] != b.text[i]) return false;
  }
  return true;
}

bool StrEqual(const String& a, const char* literal) {
  String b;
  // A longer literal is compared by its first 255 bytes only.
  StrAssign(b, literal);
  return StrEqual(a, b);
}
