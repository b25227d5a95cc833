// How the characters of a line are written inside the string literal that
// a style's prefix opens and its suffix closes, so that the output compiles
// and prints the line exactly.  Each style has a table of what each byte
// needs; a line with no byte that needs anything is copied as it stands.
#ifndef LINDRA_RUNTIME_ESCAPE_H_
#define LINDRA_RUNTIME_ESCAPE_H_

#include <stdint.h>

#include "runtime/line_scan.h"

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

// The bytes the tables are made of.  Pascal: a control code is 00h to 1Fh
// or 7Fh, and ' is doubled; PPL: " is doubled.
inline constexpr uint8_t kPascalQuote = '\'';
inline constexpr uint8_t kPplQuote = '"';
inline constexpr uint8_t kFirstPrintable = 0x20;
inline constexpr uint8_t kDelete = 0x7F;
constexpr bool IsControlCode(uint8_t b) { return b < kFirstPrintable || b == kDelete; }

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

namespace escape_detail {

using line_scan_detail::BitsOf;
using line_scan_detail::kFixedMove;
using line_scan_detail::Unit;

// A bit for each byte of a vector that needs escaping, byte i as bit i.
template <unsigned kWidth, Escaping kEscaping>
[[gnu::always_inline]] inline uint32_t NeedyBits(const typename Unit<kWidth>::Type& b) {
  using Bytes = typename Unit<kWidth>::Type;
  static_assert(kFirstPrintable == 0x20, "a control code has its top three bits clear");
  if constexpr (kEscaping == kEscapePpl) {
    return BitsOf(reinterpret_cast<Bytes>(b == static_cast<char>(kPplQuote)));
  } else {
    return BitsOf(reinterpret_cast<Bytes>(((b & static_cast<char>(0xE0)) == 0) |
                                          (b == static_cast<char>(kPascalQuote)) |
                                          (b == static_cast<char>(kDelete))));
  }
}

// Writes the needy byte at from[p] of a line of n bytes at to, in the
// place of its copy there, and returns the end of what it wrote.  A control
// code closes the quotes before it unless a control code comes right
// before it, and opens them again behind it unless one comes right behind
// it: the bytes that WriteEscaped and EndEscaped write for it.
template <Escaping kEscaping>
[[gnu::always_inline]] inline uint8_t* PutNeedy(uint8_t* to, const uint8_t* from, uint32_t p,
                                                uint32_t n) {
  const uint8_t b = from[p];
  if (kEscaping == kEscapePpl || b == kPascalQuote) {
    const uint16_t twice = static_cast<uint16_t>(b * 0x0101u);
    __builtin_memcpy(to, &twice, 2);
    return to + 2;
  }
  if (p == 0 || !IsControlCode(from[p - 1])) *to++ = kPascalQuote;
  *to++ = '#';
  if (b >= 100) *to++ = static_cast<uint8_t>('0' + b / 100);
  if (b >= 10) *to++ = static_cast<uint8_t>('0' + b / 10 % 10);
  *to++ = static_cast<uint8_t>('0' + b % 10);
  if (p + 1 == n || !IsControlCode(from[p + 1])) *to++ = kPascalQuote;
  return to;
}

// Moves the kFixedMove - kAt bytes at from + kAt to to + kAt, a vector at
// a time, with no loop.
template <unsigned kWidth, uint32_t kAt = 0>
[[gnu::always_inline]] inline void MoveFixed(uint8_t* to, const uint8_t* from) {
  using Bytes = typename Unit<kWidth>::Type;
  *reinterpret_cast<Bytes*>(to + kAt) = *reinterpret_cast<const Bytes*>(from + kAt);
  if constexpr (kAt + kWidth < kFixedMove) MoveFixed<kWidth, kAt + kWidth>(to, from);
}

// The bits of the 64 bytes at from that a run of lines under the DOS rule
// stops at, byte i as bit i: under kEscapePascal every needy byte but an LF
// right behind a CR (part of the line end); under kEscapePpl each " and
// each CR.  *cr_last carries whether the byte before the 64 is a CR, and
// takes whether their last is.
template <unsigned kWidth, Escaping kEscaping>
[[gnu::always_inline]] inline uint64_t RunStopBits(const uint8_t* from, uint64_t* cr_last) {
  using Bytes = typename Unit<kWidth>::Type;
  uint64_t needy = 0, crs = 0, lfs = 0;
#pragma GCC unroll 4
  for (uint32_t i = 0; i < 64; i += kWidth) {
    const Bytes b = *reinterpret_cast<const Bytes*>(from + i);
    needy |= uint64_t{NeedyBits<kWidth, kEscaping>(b)} << i;
    crs |= uint64_t{BitsOf(reinterpret_cast<Bytes>(b == static_cast<char>(kCr)))} << i;
    if constexpr (kEscaping == kEscapePascal)
      lfs |= uint64_t{BitsOf(reinterpret_cast<Bytes>(b == static_cast<char>(kLf)))} << i;
  }
  const uint64_t after_cr = (crs << 1) | *cr_last;
  *cr_last = crs >> 63;
  if constexpr (kEscaping == kEscapePascal) {
    return needy & ~(lfs & after_cr);
  } else {
    return needy | crs;
  }
}

}  // namespace escape_detail

// Writes to places, in order, the places from + k of the n bytes at from
// that a run of lines under the DOS rule stops at (RunStopBits: a byte to
// escape or a CR, but an LF right behind a CR; an LF first among the n
// counts), each as base + k; then base + n.  Returns how many come before
// that last one.  places has room for n + kEndsSlack; up to 63 bytes behind
// the n at from may be read.
template <unsigned kWidth, Escaping kEscaping>
[[gnu::always_inline]] inline uint32_t FindRunStops(const uint8_t* from, uint32_t n, uint32_t base,
                                                    uint32_t* places) {
  constexpr uint64_t kTop = uint64_t{1} << 63;  // a place for a step with no stop left
  uint32_t count = 0;
  uint64_t cr_last = 0;
  for (uint32_t group = 0; group < n; group += 64) {
    uint64_t stops = escape_detail::RunStopBits<kWidth, kEscaping>(from + group, &cr_last);
    if (n - group < 64) stops &= (uint64_t{1} << (n - group)) - 1;
    // Four places whatever the count, the steps past it writing places
    // that the next group writes over (a group of text rarely holds more,
    // so that the count of a group costs no test), then any more.
    const uint32_t at = base + group;
    const uint32_t here = static_cast<uint32_t>(__builtin_popcountll(stops));
    uint32_t* to = places + count;
    count += here;
    const auto step = [&]() __attribute__((always_inline)) {
      *to++ = at + static_cast<uint32_t>(__builtin_ctzll(stops | kTop));
      stops &= stops - 1;
    };
    step();
    step();
    step();
    step();
    if (here > 4) [[unlikely]] {
      while (stops != 0) step();
    }
  }
  places[count] = base + n;
  return count;
}

// The n bytes of a line at from, escaped, the quotes opened again at its
// end: what WriteEscaped and EndEscaped write, as moves of kWidth bytes.
// A line of up to kFixedMove bytes is moved as line_scan_detail::MoveLine
// moves it, its needy bytes found on the way: one test more for a line
// that has none, and for each needy byte a move of the kFixedMove bytes
// behind it.  A longer line goes a vector at a time, a needy byte costing
// a move of the vector behind it.  Up to n + kFixedMove bytes at from may
// be read, and up to EscapedMost(n) + kFixedMove bytes at to written.
template <unsigned kWidth, Escaping kEscaping>
[[gnu::always_inline]] inline uint8_t* EscapeLine(uint8_t* to, const uint8_t* from, uint32_t n) {
  using namespace escape_detail;
  using Bytes = typename Unit<kWidth>::Type;
  static_assert(kFixedMove % kWidth == 0 && kFixedMove <= 128 && kFixedMove > 64, "two words");
  uint8_t* skew = to;  // from[i] goes to skew + i until the next needy byte
  if (n <= kFixedMove) [[likely]] {
    // The needy bytes as bits, the first 64 and the rest.
    uint64_t low = 0, high = 0;
#pragma GCC unroll 8
    for (uint32_t i = 0; i < kFixedMove; i += kWidth) {
      const Bytes b = *reinterpret_cast<const Bytes*>(from + i);
      *reinterpret_cast<Bytes*>(to + i) = b;
      const uint64_t bits = NeedyBits<kWidth, kEscaping>(b);
      if (i < 64) {
        low |= bits << i;
      } else {
        high |= bits << (i - 64);
      }
    }
    low &= n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    high &= n >= 64 ? (uint64_t{1} << (n - 64)) - 1 : 0;
    while ((low | high) != 0) {
      uint32_t p;
      if (low != 0) {
        p = static_cast<uint32_t>(__builtin_ctzll(low));
        low &= low - 1;
      } else {
        p = 64 + static_cast<uint32_t>(__builtin_ctzll(high));
        high &= high - 1;
      }
      uint8_t* const behind = PutNeedy<kEscaping>(skew + p, from, p, n);
      skew = behind - (p + 1);
      MoveFixed<kWidth>(behind, from + p + 1);
    }
    return skew + n;
  }
  for (uint32_t base = 0; base < n; base += kWidth) {
    const Bytes b = *reinterpret_cast<const Bytes*>(from + base);
    *reinterpret_cast<Bytes*>(skew + base) = b;
    // The last vector's bytes past n masked off with no test (a test that
    // fails once a line is mispredicted about once a line).
    const uint32_t in_line = n - base < kWidth ? n - base : kWidth;  // at least 1
    uint32_t needy = NeedyBits<kWidth, kEscaping>(b) & (~uint32_t{0} >> (32 - in_line));
    if constexpr (kEscaping == kEscapePpl || kEscaping == kEscapePascal) {
      constexpr char kQuote = kEscaping == kEscapePpl ? kPplQuote : kPascalQuote;
      const uint32_t quotes = BitsOf(reinterpret_cast<Bytes>(b == kQuote));
      if ((needy & ~quotes) == 0) [[likely]] {
        // The first quote of the vector, or none, with no test: with none,
        // the stores go behind the vector, where the next vector's copy
        // (or the suffix) writes over them.
        const uint32_t p =
            base + static_cast<uint32_t>(__builtin_ctzll(needy | (uint64_t{1} << kWidth)));
        const uint16_t twice = static_cast<uint16_t>(static_cast<uint8_t>(kQuote) * 0x0101u);
        __builtin_memcpy(skew + p, &twice, 2);
        *reinterpret_cast<Bytes*>(skew + p + 2) = *reinterpret_cast<const Bytes*>(from + p + 1);
        skew += needy != 0;
        needy &= needy - 1;
      }
    }
    for (uint32_t left = needy; left != 0; left &= left - 1) {
      const uint32_t p = base + static_cast<uint32_t>(__builtin_ctz(left));
      uint8_t* const behind = PutNeedy<kEscaping>(skew + p, from, p, n);
      skew = behind - (p + 1);
      *reinterpret_cast<Bytes*>(behind) = *reinterpret_cast<const Bytes*>(from + p + 1);
    }
  }
  return skew + n;
}

#endif  // LINDRA_RUNTIME_ESCAPE_H_
