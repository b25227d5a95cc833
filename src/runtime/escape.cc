/*
 * Tests whether a line holds a byte to escape, and writes lines escaped a byte at a time from
 * tables built at compile time. The SSE2 test spells out the same byte classes as the tables, so
 * the two must change together. The caller's flag carries the quote state through successive
 * WriteEscaped calls to EndEscaped.
 */
#include "runtime/escape.h"

namespace {

// What a byte needs.
enum ByteClass : uint8_t {
  kAsItStands,
  kDoubled,  // written twice
  kCode,     // written as #nn outside the quotes
};

struct ClassTable {
  uint8_t of[256];
};

constexpr ClassTable MakeTable(Escaping escaping) {
  ClassTable t{};
  for (unsigned b = 0; b < 256; b++) {
    uint8_t c = kAsItStands;
    if (escaping == kEscapePpl && b == kPplQuote) c = kDoubled;
    if (escaping == kEscapePascal) {
      if (b == kPascalQuote) c = kDoubled;
      if (IsControlCode(static_cast<uint8_t>(b))) c = kCode;
    }
    t.of[b] = c;
  }
  return t;
}

// Indexed by Escaping, so the order here must stay that of the enum.
constexpr ClassTable kTables[] = {MakeTable(kEscapeNone), MakeTable(kEscapePpl),
                                  MakeTable(kEscapePascal)};

constexpr uint8_t kQuote = kPascalQuote;

}  // namespace

#if defined(__SSE2__)

namespace {
typedef char Vector16 __attribute__((vector_size(16)));
typedef unsigned char Bytes16 __attribute__((vector_size(16)));
}  // namespace

bool NeedsEscape(const uint8_t* from, uint32_t n, Escaping escaping) {
  if (escaping == kEscapeNone) return false;
  for (uint32_t i = 0; i < n; i += 16) {
    Bytes16 bytes;
    __builtin_memcpy(&bytes, from + i, 16);
    Vector16 hits;
    if (escaping == kEscapePpl) {
      hits = reinterpret_cast<Vector16>(bytes == '"');
    } else {
      // The lanes are unsigned: as signed chars, bytes from 80h up would count as below 20h.
      hits = reinterpret_cast<Vector16>((bytes == kQuote) | (bytes < 0x20) | (bytes == 0x7F));
    }
    unsigned marks = static_cast<unsigned>(__builtin_ia32_pmovmskb128(hits));
    // Drops the hits behind the line: with 5 bytes left the mask is 1Fh, bits 0 to 4.
    if (n - i < 16) marks &= (1u << (n - i)) - 1;
    if (marks != 0) return true;
  }
  return false;
}

#else

bool NeedsEscape(const uint8_t* from, uint32_t n, Escaping escaping) {
  const ClassTable& table = kTables[escaping];
  uint8_t any = 0;
  // Works because kAsItStands is 0.
  for (uint32_t i = 0; i < n; i++) any |= table.of[from[i]];
  return any != 0;
}

#endif

uint8_t* WriteEscaped(uint8_t* to, const uint8_t* from, uint32_t n, Escaping escaping,
                      bool* outside) {
  const ClassTable& table = kTables[escaping];
  bool out = *outside;
  for (uint32_t i = 0; i < n; i++) {
    const uint8_t b = from[i];
    const uint8_t c = table.of[b];
    if (c == kCode) {
      // Only the first of a run of codes closes the quotes: two ESCs give '#27#27.
      if (!out) *to++ = kQuote;
      out = true;
      *to++ = '#';
      if (b >= 100) *to++ = static_cast<uint8_t>('0' + b / 100);
      if (b >= 10) *to++ = static_cast<uint8_t>('0' + b / 10 % 10);
      *to++ = static_cast<uint8_t>('0' + b % 10);
      continue;
    }
    // Reopens before the byte itself, so ESC and then ' end as #27'''.
    if (out) *to++ = kQuote;
    out = false;
    *to++ = b;
    if (c == kDoubled) *to++ = b;
  }
  *outside = out;
  return to;
}

uint8_t* EndEscaped(uint8_t* to, bool* outside) {
  // A line ending in a code needs its quotes open again for the suffix to close.
  if (*outside) *to++ = kQuote;
  *outside = false;
  return to;
}
