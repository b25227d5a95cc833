#include "platform/cp437.h"

namespace platform {
namespace {

// The glyphs of 01h-1Fh, the symbols the PC's character generator shows for
// the control codes.
constexpr char32_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
};

constexpr char32_t kHouse = 0x2302;  // the glyph of 7Fh

// The glyphs of 80h-FFh.
constexpr char32_t kHighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
};

bool IsControlCode(uint32_t byte) { return byte < 0x20 || byte == 0x7F; }

// The glyphs of 80h-FFh in the order of their code points, each with its
// byte, for a search by halves: a text holds many of them.
struct GlyphByte {
  char32_t glyph;
  uint8_t byte;
};
struct HighByGlyph {
  GlyphByte of[128];
};

constexpr HighByGlyph SortHighGlyphs() {
  HighByGlyph t{};
  for (int i = 0; i < 128; i++) {
    int at = i;
    for (; at > 0 && t.of[at - 1].glyph > kHighGlyphs[i]; at--) t.of[at] = t.of[at - 1];
    t.of[at] = {kHighGlyphs[i], static_cast<uint8_t>(0x80 + i)};
  }
  return t;
}

constexpr HighByGlyph kHighByGlyph = SortHighGlyphs();

}  // namespace

char32_t Cp437Glyph(uint8_t byte) {
  if (byte < 0x20) return kLowGlyphs[byte];
  if (byte == 0x7F) return kHouse;
  if (byte >= 0x80) return kHighGlyphs[byte - 0x80];
  return byte;
}

// A look-up in the tables themselves: keys come a few at a time, and one
// table for both directions cannot drift apart.
int Cp437FromUnicode(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  for (int b = 1; b < 0x20; b++) {
    if (kLowGlyphs[b] == c) return b;
  }
  if (c == kHouse) return 0x7F;
  for (int b = 0; b < 128; b++) {
    if (kHighGlyphs[b] == c) return 0x80 + b;
  }
  return -1;
}

int Cp437FromText(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  int low = 0, high = 128;  // the glyph, if any, is in [low, high)
  while (low < high) {
    const int middle = (low + high) / 2;
    const GlyphByte& g = kHighByGlyph.of[middle];
    if (g.glyph == c) return g.byte;
    if (g.glyph < c) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return -1;
}

int Cp437FromTyped(char32_t c, Cp437Refusal* why) {
  Cp437Refusal refusal = Cp437Refusal::kNone;
  const int byte = Cp437FromUnicode(c);
  if (byte < 0) {
    refusal = Cp437Refusal::kNoForm;
  } else if (IsControlCode(static_cast<uint32_t>(byte)) && c != static_cast<char32_t>(byte)) {
    refusal = Cp437Refusal::kControlGlyph;  // ☺ is no Ctrl-A
  }
  if (why != nullptr) *why = refusal;
  return refusal == Cp437Refusal::kNone ? byte : -1;
}

}  // namespace platform
