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

// The bits of the 64 bytes at from that the text of lines under the DOS
// rule escapes, byte i as bit i: under kEscapePascal every needy byte but a
// CR and an LF right behind a CR (the line end); under kEscapePpl each ".
// *cr_last carries whether the byte before the 64 is a CR, and takes
// whether their last is; *crs_of takes the bits of the CRs.
template <unsigned kWidth, Escaping kEscaping>
[[gnu::always_inline]] inline uint64_t EscapedBits(const uint8_t* from, uint64_t* cr_last,
                                                   uint64_t* crs_of) {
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
  *crs_of = crs;
  if constexpr (kEscaping == kEscapePascal) {
    const uint64_t after_cr = (crs << 1) | *cr_last;
    *cr_last = crs >> 63;
    return needy & ~crs & ~(lfs & after_cr);
  } else {
    return needy;
  }
}

// The bits of the 64 bytes at from that a run of lines under the DOS rule
// stops at, byte i as bit i: under kEscapePascal every needy byte but an LF
// right behind a CR (part of the line end); under kEscapePpl each " and
// each CR.  *cr_last carries whether the byte before the 64 is a CR, and
// takes whether their last is.
template <unsigned kWidth, Escaping kEscaping>
[[gnu::always_inline]] inline uint64_t RunStopBits(const uint8_t* from, uint64_t* cr_last) {
  uint64_t crs;
  const uint64_t escaped = EscapedBits<kWidth, kEscaping>(from, cr_last, &crs);
  return escaped | crs;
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

// Writes to places, in order, the places from + k of the n bytes at from
// that lines under the DOS rule escape (EscapedBits: a byte to escape, but
// a CR or an LF right behind a CR; an LF first among the n counts), each
// as base + k; then kPastAny twice.  Returns how many come before those,
// and *crs takes the number of CRs among the n.  places has room for
// n + kEndsSlack; up to 63 bytes behind the n at from may be read.
template <unsigned kWidth, Escaping kEscaping>
[[gnu::always_inline]] inline uint32_t FindEscapedPlaces(const uint8_t* from, uint32_t n,
                                                         uint32_t base, uint32_t* places,
                                                         uint32_t* crs) {
  constexpr uint64_t kTop = uint64_t{1} << 63;  // a place for a step with none left
  uint32_t count = 0, cr_count = 0;
  uint64_t cr_last = 0;
  for (uint32_t group = 0; group < n; group += 64) {
    uint64_t group_crs;
    uint64_t bits =
        escape_detail::EscapedBits<kWidth, kEscaping>(from + group, &cr_last, &group_crs);
    if (n - group < 64) {
      const uint64_t in_n = (uint64_t{1} << (n - group)) - 1;
      bits &= in_n;
      group_crs &= in_n;
    }
    cr_count += static_cast<uint32_t>(__builtin_popcountll(group_crs));
    // One place whatever the count, the step past it writing a place that
    // the next group writes over (a group of text rarely holds more, so
    // that it costs no test), then any more.
    const uint32_t at = base + group;
    places[count] = at + static_cast<uint32_t>(__builtin_ctzll(bits | kTop));
    count += bits != 0;
    bits &= bits - 1;
    if (bits != 0) [[unlikely]] {
      do {
        places[count++] = at + static_cast<uint32_t>(__builtin_ctzll(bits));
        bits &= bits - 1;
      } while (bits != 0);
    }
  }
  places[count] = kPastAny;
  places[count + 1] = kPastAny;
  *crs = cr_count;
  return count;
}

// The n bytes of a line at from, escaped, the quotes opened again at its
// end: what WriteEscaped and EndEscaped write, as moves of kWidth bytes.
// A line of up to kFixedMove bytes is moved as line_scan_detail::MoveLine
// moves it, its needy bytes found on the way: a line with none or with one
// quote costs one test and one move more, and each other needy byte a move
// of the kFixedMove bytes behind it.  A longer line goes a vector at a
// time, a needy byte costing a move of the vector behind it.  Up to
// n + kFixedMove bytes at from may be read, and up to
// EscapedMost(n) + kFixedMove bytes at to written.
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
    // The bits of the line's bytes kept, with no test of whether it holds
    // more than 64 (a test that fails on a fifth of the lines of text).
    const uint64_t longer = uint64_t{0} - (n >> 6);  // all ones where n >= 64
    low &= ((uint64_t{1} << (n & 63)) - 1) | longer;
    high &= ((uint64_t{1} << (n & 63)) - 1) & longer;
    // The first needy byte, or n where there is none.  A line with none, or
    // with one quote and nothing else to escape, goes with no test of which:
    // the move of the bytes from the quote on, one place further, is stored
    // either way, from the line's end on where it has none (the suffix and
    // the next line go over it there).
    const uint64_t end_bit = uint64_t{1} << (n & 63);
    const uint64_t low_end = low | (end_bit & ~longer);
    const uint32_t p = low_end != 0 ? static_cast<uint32_t>(__builtin_ctzll(low_end))
                                    : 64 + static_cast<uint32_t>(__builtin_ctzll(high | end_bit));
    const uint32_t count =
        static_cast<uint32_t>(__builtin_popcountll(low) + __builtin_popcountll(high));
    constexpr uint8_t kQuote = kEscaping == kEscapePpl ? kPplQuote : kPascalQuote;
    if (count + (kEscaping != kEscapePpl && from[p] != kQuote) <= 1) [[likely]] {
      // The bytes from the quote on, again, one place further: the quote
      // twice.
      MoveFixed<kWidth>(to + p + 1, from + p);
      return to + n + count;
    }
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

// The line of n bytes at b + pos that ends at b + stop (n is stop - pos,
// or 255 for a longer line cut), escaped as EscapeLine escapes it, where
// the places of the bytes it escapes are known: *escaped points at the
// first of FindEscapedPlaces's places at or after pos, and is left at the
// first at or after stop.  With few (few lines hold such a byte), a line
// that holds none is copied as it stands after one test.  Else a line of
// up to kFixedMove bytes with at most one such byte, a quote, goes with no
// test of whether it has one (a test that lines of text fail too often to
// be foreseen): its copy, and the copy of its bytes from the quote on one
// place further, are stored either way, from the line end on where it has
// none (the suffix and the next line go over them there).  Up to
// kFixedMove bytes from the line end on may be read, and as many bytes
// written as EscapeLine writes.
template <unsigned kWidth, Escaping kEscaping>
[[gnu::always_inline]] inline uint8_t* EscapeKnownLine(uint8_t* to, const uint8_t* b, uint32_t pos,
                                                       uint32_t n, uint32_t stop,
                                                       const uint32_t** escaped, bool few) {
  using escape_detail::MoveFixed;
  using line_scan_detail::kFixedMove;
  constexpr uint8_t kQuote = kEscaping == kEscapePpl ? kPplQuote : kPascalQuote;
  const uint32_t* const at = *escaped;
  if (few && (at[0] >= stop) & (n <= kFixedMove)) [[likely]] {
    MoveFixed<kWidth>(to, b + pos);
    return to + n;
  }
  const uint32_t p = at[0] < stop ? at[0] : stop;  // the first, or the line end
  // As one test: a test of each part would be a branch on whether the line
  // holds a quote.
  const bool one_quote_at_most =
      (at[1] >= stop) & ((kEscaping == kEscapePpl) | (p == stop) | (b[p] == kQuote));
  if ((n <= kFixedMove) & one_quote_at_most) [[likely]] {
    // The bytes up to the quote, and again from it on, one place further:
    // the quote twice.
    MoveFixed<kWidth>(to, b + pos);
    MoveFixed<kWidth>(to + (p - pos) + 1, b + p);
    const uint32_t quoted = p != stop;
    *escaped = at + quoted;
    return to + n + quoted;
  }
  const uint32_t* past = at;
  while (*past < stop) past++;
  *escaped = past;
  return EscapeLine<kWidth, kEscaping>(to, b + pos, n);
}

#endif  // LINDRA_RUNTIME_ESCAPE_H_
