// The line scan of a text file's buffer: where its lines end by the line
// rule in force, the one way to step past a line end, and the moves that
// copy a line.  Plain functions over bytes: the text file (text_file.h)
// owns the buffer, the reads and the writes.
//
// The places of the line ends of a whole block are found in one pass (SSE2,
// or AVX2 where the processor has it, chosen once; WebAssembly's vector unit
// in the page; a machine word at a time on other processors), so that a
// line is then a copy of a known length.
// DOS's buffer of one 128-byte record is too small for that to pay: its
// reader looks for the next line end from where it stands.
#ifndef LINDRA_RUNTIME_LINE_SCAN_H_
#define LINDRA_RUNTIME_LINE_SCAN_H_

#include <stdint.h>

inline constexpr uint8_t kCr = 0x0D;
inline constexpr uint8_t kLf = 0x0A;
inline constexpr uint8_t kCtrlZ = 0x1A;
// A line keeps its first 255 characters.
inline constexpr uint16_t kMaxLine = 255;

// What ends a line.  Ctrl-Z ends the input under every rule: it is never
// read past, and the bytes of its line before it are the last line.
enum LineRule : uint8_t {
  // CR LF or a lone CR ends a line; an LF alone is a character of the line.
  kLinesDos,
  // LF or CR LF ends a line; a lone CR is a character of the line.
  kLinesUnix,
  // Decided by the first line end of the file: an LF without a CR before
  // it takes kLinesUnix, anything else kLinesDos.
  kLinesDetect,
};

// The byte whose place ends a line under a decided rule (beside Ctrl-Z):
// CR under kLinesDos, LF under kLinesUnix.
inline uint8_t LineMark(LineRule rule) { return rule == kLinesUnix ? kLf : kCr; }

// The place after the line end at `at` (a CR, an LF or a Ctrl-Z) of a buffer
// holding end bytes: past an LF; past a CR and an LF right behind it; a
// Ctrl-Z stays, as the input ends there.  A CR last in the buffer sets
// *lf_pending: an LF first in the next block still belongs to it.
//
// A caller that knows more says so, and the tests it makes go: kKnown, a
// line end of kRule that is no Ctrl-Z and has a byte behind it.
enum class LineEndKnown : uint8_t { kNothing, kDosWithAByteBehind, kUnixWithAByteBehind };

template <LineEndKnown kKnown = LineEndKnown::kNothing>
[[gnu::always_inline]] inline uint32_t PastLineEnd(const uint8_t* buffer, uint32_t at, uint32_t end,
                                                   bool* lf_pending) {
  if constexpr (kKnown == LineEndKnown::kUnixWithAByteBehind) return at + 1;
  if constexpr (kKnown == LineEndKnown::kDosWithAByteBehind)
    return at + 1 + (buffer[at + 1] == kLf);
  const uint8_t b = buffer[at];
  if (b == kCtrlZ) return at;
  uint32_t next = at + 1;
  if (b == kCr) {
    if (next == end) {
      *lf_pending = true;
    } else if (buffer[next] == kLf) {
      next++;
    }
  }
  return next;
}

// The length of a line's text that runs from `from` to its end at `at`:
// under kLinesUnix a CR right before the LF belongs to the line end.
inline uint32_t TextBefore(const uint8_t* buffer, uint32_t from, uint32_t at, LineRule rule) {
  uint32_t n = at - from;
  if (rule == kLinesUnix && n > 0 && buffer[at] == kLf && buffer[at - 1] == kCr) n--;
  return n;
}

// ---- The line ends of a block ----------------------------------------------

// A mark past any place in a buffer.
inline constexpr uint32_t kPastAny = ~uint32_t{0};
// Entries a pass may write behind the places it finds.
inline constexpr uint32_t kEndsSlack = 8;
// Bytes that a pass, a search or a move may read behind the bytes it
// is given: the buffers it reads hold as many more.
inline constexpr uint32_t kScanSlack = 128;

// Writes to at the places of the line ends (mark, or Ctrl-Z) among the end
// bytes of buffer, in order, up to and with the first Ctrl-Z, then
// kPastAny; returns the place of that Ctrl-Z, or end.  at has room for a
// place per byte and kEndsSlack more; buffer holds bytes up to the next
// multiple of 64 past end (their values do not count).
uint32_t FindLineEnds(const uint8_t* buffer, uint32_t end, uint8_t mark, uint32_t* at);

// The place of the first line end (mark, or Ctrl-Z) at or after from among
// the end bytes of buffer, or end; buffer holds kScanSlack bytes past end
// (their values do not count).  As fast on any byte value as on text: NULs,
// control codes and bytes above 7Fh cost what letters cost.
uint32_t FindLineEnd(const uint8_t* buffer, uint32_t from, uint32_t end, uint8_t mark);

// The place of the first CR, LF or Ctrl-Z at or after from among the end
// bytes of buffer, or end: what decides kLinesDetect, and whether a block
// holds a line end by any rule.  buffer holds kScanSlack bytes past end.
uint32_t FindFirstLineEnd(const uint8_t* buffer, uint32_t from, uint32_t end);

// ---- Copies ------------------------------------------------------------------

// The widest move of the processor's vector unit that the copies use:
// 32 bytes where AVX2 is there and the program was built for x86-64, else
// 16.  Found once, on the first call.
unsigned VectorWidth();

namespace line_scan_detail {

// kWidth bytes anywhere in memory, moved by one load and one store of the
// vector unit.
template <unsigned kWidth>
struct Unit {
  typedef char Type __attribute__((vector_size(kWidth), aligned(1), may_alias));
};

// The top bit of each byte of a vector, byte i as bit i: a bit for each
// byte that a comparison found.
[[gnu::always_inline]] inline uint32_t BitsOf(const Unit<16>::Type& v) {
#if defined(__SSE2__)
  return static_cast<uint16_t>(__builtin_ia32_pmovmskb128(v));
#elif defined(__wasm_simd128__)
  typedef signed char Lanes __attribute__((vector_size(16)));
  return static_cast<uint16_t>(__builtin_wasm_bitmask_i8x16(reinterpret_cast<Lanes>(v)));
#else
  uint64_t half[2];
  __builtin_memcpy(half, &v, sizeof half);
  uint32_t bits = 0;
  for (unsigned k = 0; k < 2; k++) {
    // The top bits of the eight bytes gathered into the top byte.
    const uint64_t top = (half[k] >> 7) & 0x0101010101010101ull;
    bits |= static_cast<uint32_t>((top * 0x0102040810204080ull) >> 56) << (8 * k);
  }
  return bits;
#endif
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] inline uint32_t BitsOf(const Unit<32>::Type& v) {
  return static_cast<uint32_t>(__builtin_ia32_pmovmskb256(v));
}
#endif

// Copies n bytes as moves of kWidth bytes from the start: up to kWidth - 1
// bytes behind them may be read and written, and at least kWidth are.
// Inline in the caller's loop, which gives the width its instructions.
template <unsigned kWidth>
[[gnu::always_inline]] inline uint8_t* Move(uint8_t* to, const uint8_t* from, uint32_t n) {
  uint32_t i = 0;
  do {
    using Bytes = typename Unit<kWidth>::Type;
    *reinterpret_cast<Bytes*>(to + i) = *reinterpret_cast<const Bytes*>(from + i);
    i += kWidth;
  } while (i < n);
  return to + n;
}

// The bytes a line's copy moves whatever its length, so that lines of the
// usual lengths go with no test of theirs (a test of a length that varies
// from line to line is mispredicted about once a line).
inline constexpr uint32_t kFixedMove = 96;

// Copies n bytes: kFixedMove whatever n is, and as moves of kWidth bytes
// from the start for a longer line.  Up to kFixedMove, or n + kWidth - 1,
// bytes at from are read and at to written.
template <unsigned kWidth>
[[gnu::always_inline]] inline uint8_t* MoveLine(uint8_t* to, const uint8_t* from, uint32_t n) {
  static_assert(kFixedMove % kWidth == 0, "whole moves");
  if (n > kFixedMove) [[unlikely]]
    return Move<kWidth>(to, from, n);
  using Bytes = typename Unit<kWidth>::Type;
#pragma GCC unroll 8
  for (uint32_t i = 0; i < kFixedMove; i += kWidth) {
    *reinterpret_cast<Bytes*>(to + i) = *reinterpret_cast<const Bytes*>(from + i);
  }
  return to + n;
}

}  // namespace line_scan_detail

#endif  // LINDRA_RUNTIME_LINE_SCAN_H_
