/*
 * Turns a 64-bit count into decimal digits by dividing four 16-bit limbs by ten, highest first,
 * until all are zero; 0 still gives one digit.
 */
#include "runtime/decimal.h"

uint8_t DecimalDigits(uint64_t n, uint8_t* digits) {
  uint16_t limbs[4] = {static_cast<uint16_t>(n >> 48), static_cast<uint16_t>(n >> 32),
                       static_cast<uint16_t>(n >> 16), static_cast<uint16_t>(n)};
  uint8_t reversed[kMostDecimalDigits];
  uint8_t count = 0;
  bool zero;
  do {
    uint32_t rest = 0;
    zero = true;
    for (uint16_t& limb : limbs) {
      // rest is at most 9, so the quotient fits 16 bits.
      const uint32_t part = (rest << 16) | limb;
      limb = static_cast<uint16_t>(part / 10);
      rest = part % 10;
      if (limb != 0) zero = false;
    }
    reversed[count++] = static_cast<uint8_t>('0' + rest);
  } while (!zero);
  for (uint8_t i = 0; i < count; i++) digits[i] = reversed[count - 1 - i];
  return count;
}
