#include "runtime/command_line.h"

#include "platform/pc.h"

namespace {

// A parameter is a run of bytes above 20h; anything else separates them.
bool IsSeparator(uint8_t b) { return b <= 0x20; }

// Finds the n-th run (from 1) in the tail; false when there are fewer.
bool FindParam(uint16_t n, uint8_t* start, uint8_t* length) {
  uint8_t tail[kDosTailMax];
  uint8_t size = DosCommandTail(tail);
  uint8_t i = 0;
  uint16_t found = 0;
  while (i < size) {
    while (i < size && IsSeparator(tail[i])) i++;
    if (i == size) break;
    uint8_t first = i;
    while (i < size && !IsSeparator(tail[i])) i++;
    if (++found == n) {
      *start = first;
      *length = static_cast<uint8_t>(i - first);
      return true;
    }
  }
  return false;
}

}  // namespace

uint16_t CommandParamCount() {
  uint16_t n = 0;
  uint8_t start, length;
  while (FindParam(static_cast<uint16_t>(n + 1), &start, &length)) n++;
  return n;
}

// The tail is at most kDosTailMax bytes, so every parameter fits a string.
String CommandParam(uint16_t n) {
  String param;
  uint8_t tail[kDosTailMax];
  DosCommandTail(tail);
  uint8_t start, length;
  if (n == 0 || !FindParam(n, &start, &length)) return param;
  __builtin_memcpy(param.text, tail + start, length);
  param.length = length;
  return param;
}
