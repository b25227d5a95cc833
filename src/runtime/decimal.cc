#include "runtime/decimal.h"

uint8_t DecimalDigits(uint64_t n, uint8_t* digits) {
  uint16_t limbs[4] = {static_cast<uint16_t>(n >> 48), static_cast<uint16_t>(n >> 32),
                       static_cast<uint16_t>(n >> 16), static_cast<uint16_t>(n)};
  // The division starts at the first limb that is not zero, so that a
  // small count costs a few steps, not those of the largest.
  uint8_t first = 0;
  while (first < 3 && limbs[first] == 0) first++;
  uint8_t reversed[kMostDecimalDigits];
  uint8_t count = 0;
  do {
    uint32_t rest = 0;
    for (uint8_t i = first; i < 4; i++) {
      const uint32_t part = (rest << 16) | limbs[i];
      limbs[i] = static_cast<uint16_t>(part / 10);
      rest = part % 10;
    }
    reversed[count++] = static_cast<uint8_t>('0' + rest);
    if (first < 3 && limbs[first] == 0) first++;
  } while (first < 3 || limbs[3] != 0);
  for (uint8_t i = 0; i < count; i++) digits[i] = reversed[count - 1 - i];
  return count;
}
