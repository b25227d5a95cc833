// A count in decimal, exact however large, as the DOS program can make it
// too: long division by 10 in 16-bit pieces, with no 64-bit division.
#ifndef LINDRA_RUNTIME_DECIMAL_H_
#define LINDRA_RUNTIME_DECIMAL_H_

#include <stdint.h>

// The digits of the largest count.
inline constexpr uint8_t kMostDecimalDigits = 20;

// Writes the digits of n to digits (room for kMostDecimalDigits), the most
// significant first, and returns how many there are.
uint8_t DecimalDigits(uint64_t n, uint8_t* digits);

#endif  // LINDRA_RUNTIME_DECIMAL_H_
