// The program's string: up to 255 bytes of code page 437 with their length
// in front and no terminator.  Two strings are equal only with the same
// length and the same bytes.
#ifndef LINDRA_RUNTIME_PSTRING_H_
#define LINDRA_RUNTIME_PSTRING_H_

#include <stdint.h>

struct String {
  uint8_t length = 0;
  uint8_t text[255];
};

// Sets s to the bytes of a C string literal, cut at 255.
void StrAssign(String& s, const char* literal);
bool StrEqual(const String& a, const String& b);
bool StrEqual(const String& a, const char* literal);

#endif  // LINDRA_RUNTIME_PSTRING_H_
