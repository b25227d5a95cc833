#include "platform/posix/cp437.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace host {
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

// Characters that look like a glyph of the code page and are typed in its
// place: Greek beta for the sharp s, the Greek letters for their look-alike
// signs, and so on.
constexpr std::pair<char32_t, uint8_t> kAliases[] = {
    {0x03B2, 0xE1}, {0x03BC, 0xE6}, {0x2126, 0xEA}, {0x2211, 0xE4},
    {0x2205, 0xED}, {0x03D5, 0xED}, {0x2208, 0xEE},
};

using Entry = std::pair<char32_t, uint8_t>;
constexpr int kReverseSize = 31 + 1 + 128 + std::size(kAliases);

// Every non-ASCII glyph with its byte, sorted for a binary search.
constexpr std::array<Entry, kReverseSize> kReverse = [] {
  std::array<Entry, kReverseSize> table{};
  int n = 0;
  for (int b = 1; b < 32; b++) table[n++] = {kLowGlyphs[b], static_cast<uint8_t>(b)};
  table[n++] = {kHouse, 0x7F};
  for (int b = 0; b < 128; b++) table[n++] = {kHighGlyphs[b], static_cast<uint8_t>(0x80 + b)};
  for (const Entry& alias : kAliases) table[n++] = alias;
  std::sort(table.begin(), table.end());
  return table;
}();

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCode = 0x10FFFF;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace

char32_t Cp437Glyph(uint8_t byte) {
  if (byte < 0x20) return kLowGlyphs[byte];
  if (byte == 0x7F) return kHouse;
  if (byte >= 0x80) return kHighGlyphs[byte - 0x80];
  return byte;
}

int Cp437FromUnicode(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  auto it = std::lower_bound(kReverse.begin(), kReverse.end(), Entry{c, 0});
  if (it == kReverse.end() || it->first != c) return -1;
  return it->second;
}

void AppendUtf8(char32_t c, std::string& out) {
  // Nothing that is no Unicode scalar value may reach the terminal.
  if (c > kMaxCode || IsSurrogate(c)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Cp437NameToUtf8(const uint8_t* name, int length) {
  std::string out;
  for (int i = 0; i < length; i++) {
    if (name[i] < 0x80) {
      out += static_cast<char>(name[i]);
    } else {
      AppendUtf8(Cp437Glyph(name[i]), out);
    }
  }
  return out;
}

// A sequence is refused as soon as its bytes so far can only lead to an
// overlong form, a surrogate or a value past U+10FFFF, so a bad sequence
// never swallows the bytes that follow it.
Utf8Decoder::Result Utf8Decoder::Feed(uint8_t byte, char32_t* c) {
  if (need_ == 0) {
    if (byte < 0x80) {
      *c = byte;
      return kChar;
    }
    if (byte >= 0xC0 && byte < 0xE0) {
      value_ = byte & 0x1F, need_ = 1, min_ = 0x80;
    } else if (byte >= 0xE0 && byte < 0xF0) {
      value_ = byte & 0x0F, need_ = 2, min_ = 0x800;
    } else if (byte >= 0xF0 && byte < 0xF8) {
      value_ = byte & 0x07, need_ = 3, min_ = 0x10000;
    } else {
      return kInvalid;  // a continuation byte, or no lead byte at all
    }
  } else {
    if ((byte & 0xC0) != 0x80) {
      need_ = 0;
      return kInvalid;  // byte not taken: the caller feeds it again
    }
    value_ = (value_ << 6) | (byte & 0x3F);
    need_--;
  }
  // The values that the bytes so far can still become.
  const int shift = 6 * need_;
  const char32_t low = value_ << shift;
  const char32_t high = low | ((char32_t{1} << shift) - 1);
  if (high < min_ || low > kMaxCode || (low >= 0xD800 && high <= 0xDFFF)) {
    need_ = 0;
    return kInvalid;
  }
  if (need_ > 0) return kMore;
  *c = value_;
  return kChar;
}

}  // namespace host
