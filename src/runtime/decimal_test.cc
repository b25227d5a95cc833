#include "runtime/decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Decimal(uint64_t n) {
  uint8_t digits[kMostDecimalDigits];
  const uint8_t count = DecimalDigits(n, digits);
  return std::string(reinterpret_cast<const char*>(digits), count);
}

// Across each 16-bit piece of the division and up to the largest count.
TEST(DecimalTest, EveryCountIsWrittenExactly) {
  for (uint64_t n : {0ull, 9ull, 10ull, 65535ull, 65536ull, 4294967295ull, 4294967296ull,
                     281474976710656ull, 18446744073709551615ull}) {
    EXPECT_EQ(Decimal(n), std::to_string(n));
  }
}

}  // namespace
