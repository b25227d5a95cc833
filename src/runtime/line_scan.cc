#include "runtime/line_scan.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "byte n of a word is bits 8n to 8n+7");

namespace line_scan_detail {

// ---- 64 bytes at a time: a bit for each line end --------------------------

// The marks of 64 bytes: bit i set where byte i is the line mark or a
// Ctrl-Z (ends), or a Ctrl-Z (stops).
struct Marks {
  uint64_t ends;
  uint64_t stops;
};

// A machine word at a time, for processors without the vector unit that
// the others use.  Exact for every byte.
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr uint64_t kOnes = 0x0101010101010101ull;

// 80h in each byte of x that is 0, and nothing else.
inline uint64_t ZeroBytes(uint64_t x) { return ~(((x & kLow7) + kLow7) | x | kLow7); }

// The 80h bits of the eight bytes of h as eight bits, byte k as bit k.
inline uint64_t HighBits(uint64_t h) { return ((h >> 7) * 0x0102040810204080ull) >> 56; }

Marks MarksPortable(const uint8_t* from, uint8_t mark) {
  Marks m = {0, 0};
  for (unsigned k = 0; k < 8; k++) {
    uint64_t w;
    __builtin_memcpy(&w, from + 8 * k, 8);
    const uint64_t stops = ZeroBytes(w ^ (kOnes * kCtrlZ));
    const uint64_t ends = ZeroBytes(w ^ (kOnes * mark)) | stops;
    m.ends |= HighBits(ends) << (8 * k);
    m.stops |= HighBits(stops) << (8 * k);
  }
  return m;
}

#if defined(__SSE2__)

typedef char Vector16 __attribute__((vector_size(16)));

Marks MarksSse2(const uint8_t* from, uint8_t mark) {
  Marks m = {0, 0};
#pragma GCC unroll 4
  for (unsigned k = 0; k < 4; k++) {
    Vector16 bytes;
    __builtin_memcpy(&bytes, from + 16 * k, 16);
    const Vector16 stops = bytes == static_cast<char>(kCtrlZ);
    const Vector16 ends = (bytes == static_cast<char>(mark)) | stops;
    m.ends |= static_cast<uint64_t>(static_cast<uint16_t>(__builtin_ia32_pmovmskb128(ends)))
              << (16 * k);
    m.stops |= static_cast<uint64_t>(static_cast<uint16_t>(__builtin_ia32_pmovmskb128(stops)))
               << (16 * k);
  }
  return m;
}

#endif

#if defined(__wasm_simd128__)

// The same in WebAssembly's vector unit.
Marks MarksWasm(const uint8_t* from, uint8_t mark) {
  using Bytes = Unit<16>::Type;
  Marks m = {0, 0};
#pragma GCC unroll 4
  for (unsigned k = 0; k < 4; k++) {
    const Bytes bytes = *reinterpret_cast<const Bytes*>(from + 16 * k);
    const Bytes stops = reinterpret_cast<Bytes>(bytes == static_cast<char>(kCtrlZ));
    const Bytes ends = reinterpret_cast<Bytes>(bytes == static_cast<char>(mark)) | stops;
    m.ends |= uint64_t{BitsOf(ends)} << (16 * k);
    m.stops |= uint64_t{BitsOf(stops)} << (16 * k);
  }
  return m;
}

#endif

#if defined(__x86_64__)

typedef char Vector32 __attribute__((vector_size(32)));

[[gnu::target("avx2")]] inline Marks MarksAvx2(const uint8_t* from, uint8_t mark) {
  Marks m = {0, 0};
  for (unsigned k = 0; k < 2; k++) {
    Vector32 bytes;
    __builtin_memcpy(&bytes, from + 32 * k, 32);
    const Vector32 stops = bytes == static_cast<char>(kCtrlZ);
    const Vector32 ends = (bytes == static_cast<char>(mark)) | stops;
    m.ends |= static_cast<uint64_t>(static_cast<uint32_t>(__builtin_ia32_pmovmskb256(ends)))
              << (32 * k);
    m.stops |= static_cast<uint64_t>(static_cast<uint32_t>(__builtin_ia32_pmovmskb256(stops)))
               << (32 * k);
  }
  return m;
}

#endif

// The pass over a block, 64 bytes at a time.  Each group's places go three
// at a time with no test of how many there are (a group of text rarely
// holds more): a place is written at every step, and the count moves on
// only for a real one.  The bytes of the last group past end are masked off.
template <Marks (*kMarks)(const uint8_t*, uint8_t)>
[[gnu::always_inline]] inline uint32_t FindEnds(const uint8_t* buffer, uint32_t end, uint8_t mark,
                                                uint32_t* at) {
  constexpr uint64_t kTop = uint64_t{1} << 63;  // a place for a step with no mark left
  uint32_t n = 0;
  for (uint32_t base = 0; base < end; base += 64) {
    Marks m = kMarks(buffer + base, mark);
    if (end - base < 64) {
      const uint64_t in_block = (uint64_t{1} << (end - base)) - 1;
      m.ends &= in_block;
      m.stops &= in_block;
    }
    uint32_t stop = kPastAny;
    if (m.stops != 0) [[unlikely]] {
      const unsigned z = static_cast<unsigned>(__builtin_ctzll(m.stops));
      m.ends &= (uint64_t{2} << z) - 1;  // up to and with the Ctrl-Z
      stop = base + z;
    }
    uint64_t marks = m.ends;
    while (marks != 0) {
#pragma GCC unroll 3
      for (unsigned step = 0; step < 3; step++) {
        at[n] = base + static_cast<uint32_t>(__builtin_ctzll(marks | kTop));
        n += marks != 0;
        marks &= marks - 1;
      }
    }
    if (stop != kPastAny) {
      at[n] = kPastAny;
      return stop;
    }
  }
  at[n] = kPastAny;
  return end;
}

uint32_t FindLineEndsPortable(const uint8_t* buffer, uint32_t end, uint8_t mark, uint32_t* at) {
  return FindEnds<MarksPortable>(buffer, end, mark, at);
}

#if defined(__wasm_simd128__)
uint32_t FindLineEndsWasm(const uint8_t* buffer, uint32_t end, uint8_t mark, uint32_t* at) {
  return FindEnds<MarksWasm>(buffer, end, mark, at);
}
#endif

#if defined(__SSE2__)
uint32_t FindLineEndsSse2(const uint8_t* buffer, uint32_t end, uint8_t mark, uint32_t* at) {
  return FindEnds<MarksSse2>(buffer, end, mark, at);
}
#endif

#if defined(__x86_64__)
[[gnu::target("avx2")]] uint32_t FindLineEndsAvx2(const uint8_t* buffer, uint32_t end, uint8_t mark,
                                                  uint32_t* at) {
  return FindEnds<MarksAvx2>(buffer, end, mark, at);
}
#endif

bool HasAvx2() {
#if defined(__x86_64__)
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

}  // namespace line_scan_detail

namespace {

using namespace line_scan_detail;

using FindLineEndsFunction = uint32_t (*)(const uint8_t*, uint32_t, uint8_t, uint32_t*);

// The pass for this processor, chosen on the first call.
FindLineEndsFunction ChooseFindLineEnds() {
#if defined(__x86_64__)
  if (HasAvx2()) return FindLineEndsAvx2;
#endif
#if defined(__SSE2__)
  return FindLineEndsSse2;
#elif defined(__wasm_simd128__)
  return FindLineEndsWasm;
#else
  return FindLineEndsPortable;
#endif
}

}  // namespace

uint32_t FindLineEnds(const uint8_t* buffer, uint32_t end, uint8_t mark, uint32_t* at) {
  static const FindLineEndsFunction find = ChooseFindLineEnds();
  return find(buffer, end, mark, at);
}

unsigned VectorWidth() { return HasAvx2() ? 32 : 16; }

// ---- From a place on: the search of a buffer ------------------------------

namespace line_scan_detail {

// A machine word, for looking at several bytes at once.
using Word = uintptr_t;
constexpr unsigned kChunk = 16;
constexpr unsigned kWordsPerChunk = kChunk / sizeof(Word);
static_assert(kChunk % sizeof(Word) == 0, "whole words");

constexpr Word kWordOnes = static_cast<Word>(~Word{0}) / 0xFF;  // 01h in every byte
constexpr Word kHighBits = kWordOnes << 7;                      // 80h in every byte

// 80h in the bytes of w that are below n (n at most 80h), and possibly in
// bytes above the first of them; the lowest one is always right, and none
// is set when no byte is.
constexpr Word BytesBelow(Word w, uint8_t n) { return (w - kWordOnes * n) & ~w & kHighBits; }

// The same for the bytes equal to b.
constexpr Word BytesEqual(Word w, uint8_t b) { return BytesBelow(w ^ (kWordOnes * b), 1); }

// Some of the bytes of w that may end a line, in one step more than a test
// for control codes: with bits 3 and 4 flipped, CR (0Dh), LF (0Ah) and
// Ctrl-Z (1Ah) are below 16h, and so are only 08h-0Dh and 10h-1Fh.  NULs,
// the other control codes, text and the upper half never pass, so that
// the exact test runs only where a line end may be.
constexpr Word MayEndLines(Word w) { return BytesBelow(w ^ (kWordOnes * 0x18), 0x16); }
static_assert((kCr ^ 0x18) < 0x16 && (kLf ^ 0x18) < 0x16 && (kCtrlZ ^ 0x18) < 0x16,
              "the line ends pass");

// The place of the lowest marked byte of a word.
unsigned LowestByte(Word marks) {
  if constexpr (sizeof(Word) > sizeof(unsigned)) {
    return static_cast<unsigned>(__builtin_ctzll(marks)) / 8;
  } else {
    return static_cast<unsigned>(__builtin_ctz(marks)) / 8;
  }
}

// 16 bytes at a time, a machine word at a time: first whether any may end
// a line, then which does.  kAny: CR, LF and Ctrl-Z; else mark and Ctrl-Z.
template <bool kAny>
uint32_t FindPortable(const uint8_t* buffer, uint32_t from, uint32_t end, uint8_t mark) {
  for (uint32_t i = from; i < end; i += kChunk) {
    Word words[kWordsPerChunk];
    __builtin_memcpy(words, buffer + i, kChunk);
    Word maybe = 0;
    for (Word w : words) maybe |= MayEndLines(w);
    if (maybe == 0) [[likely]]
      continue;
    for (unsigned k = 0; k < kWordsPerChunk; k++) {
      Word marks = BytesEqual(words[k], mark) | BytesEqual(words[k], kCtrlZ);
      if (kAny) marks |= BytesEqual(words[k], kLf);
      if (marks != 0) {
        const uint32_t at = i + k * sizeof(Word) + LowestByte(marks);
        return at < end ? at : end;
      }
    }
  }
  return end;
}

uint32_t FindLineEndPortable(const uint8_t* buffer, uint32_t from, uint32_t end, uint8_t mark) {
  return FindPortable<false>(buffer, from, end, mark);
}

uint32_t FindFirstLineEndPortable(const uint8_t* buffer, uint32_t from, uint32_t end) {
  return FindPortable<true>(buffer, from, end, kCr);
}

#if defined(__x86_64__)

// 64 bytes at a time in the vector unit: whether any byte is a line end,
// then where the first is.
template <unsigned kWidth, bool kAny, uint32_t (*kBitsOf)(const typename Unit<kWidth>::Type&)>
[[gnu::always_inline]] inline uint32_t FindVector(const uint8_t* buffer, uint32_t from,
                                                  uint32_t end, uint8_t mark) {
  using Bytes = typename Unit<kWidth>::Type;
  constexpr unsigned kGroup = 64;
  constexpr unsigned kVectors = kGroup / kWidth;
  for (uint32_t i = from; i < end; i += kGroup) {
    Bytes hits[kVectors];
    Bytes any = {};
#pragma GCC unroll 4
    for (unsigned k = 0; k < kVectors; k++) {
      const Bytes b = *reinterpret_cast<const Bytes*>(buffer + i + kWidth * k);
      if (kAny) {
        // LF and Ctrl-Z differ only in bit 4.
        hits[k] = reinterpret_cast<Bytes>(((b | 0x10) == static_cast<char>(kCtrlZ)) |
                                          (b == static_cast<char>(kCr)));
      } else {
        hits[k] = reinterpret_cast<Bytes>((b == static_cast<char>(mark)) |
                                          (b == static_cast<char>(kCtrlZ)));
      }
      any |= hits[k];
    }
    if (kBitsOf(any) == 0) [[likely]]
      continue;
    uint64_t marks = 0;
#pragma GCC unroll 4
    for (unsigned k = 0; k < kVectors; k++) marks |= uint64_t{kBitsOf(hits[k])} << (kWidth * k);
    const uint32_t at = i + static_cast<uint32_t>(__builtin_ctzll(marks));
    return at < end ? at : end;
  }
  return end;
}

uint32_t FindLineEndSse2(const uint8_t* buffer, uint32_t from, uint32_t end, uint8_t mark) {
  return FindVector<16, false, BitsOf>(buffer, from, end, mark);
}
uint32_t FindFirstLineEndSse2(const uint8_t* buffer, uint32_t from, uint32_t end) {
  return FindVector<16, true, BitsOf>(buffer, from, end, kCr);
}
[[gnu::target("avx2")]] uint32_t FindLineEndAvx2(const uint8_t* buffer, uint32_t from, uint32_t end,
                                                 uint8_t mark) {
  return FindVector<32, false, BitsOf>(buffer, from, end, mark);
}
[[gnu::target("avx2")]] uint32_t FindFirstLineEndAvx2(const uint8_t* buffer, uint32_t from,
                                                      uint32_t end) {
  return FindVector<32, true, BitsOf>(buffer, from, end, kCr);
}

#endif

}  // namespace line_scan_detail

#if defined(__x86_64__)

namespace {

using FindLineEndFunction = uint32_t (*)(const uint8_t*, uint32_t, uint32_t, uint8_t);
using FindFirstLineEndFunction = uint32_t (*)(const uint8_t*, uint32_t, uint32_t);

}  // namespace

// The searches for this processor, chosen on the first call.
uint32_t FindLineEnd(const uint8_t* buffer, uint32_t from, uint32_t end, uint8_t mark) {
  static const FindLineEndFunction find = line_scan_detail::HasAvx2()
                                              ? line_scan_detail::FindLineEndAvx2
                                              : line_scan_detail::FindLineEndSse2;
  return find(buffer, from, end, mark);
}

uint32_t FindFirstLineEnd(const uint8_t* buffer, uint32_t from, uint32_t end) {
  static const FindFirstLineEndFunction find = line_scan_detail::HasAvx2()
                                                   ? line_scan_detail::FindFirstLineEndAvx2
                                                   : line_scan_detail::FindFirstLineEndSse2;
  return find(buffer, from, end);
}

#else

uint32_t FindLineEnd(const uint8_t* buffer, uint32_t from, uint32_t end, uint8_t mark) {
  return line_scan_detail::FindLineEndPortable(buffer, from, end, mark);
}

uint32_t FindFirstLineEnd(const uint8_t* buffer, uint32_t from, uint32_t end) {
  return line_scan_detail::FindFirstLineEndPortable(buffer, from, end);
}

#endif
