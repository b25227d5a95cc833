// A build tool for the page, run on the build machine: puts the program's
// WebAssembly and the screen's font into the page's script, each as base64
// in the place of its mark, so that the page needs no file fetched by URL
// (a browser fetches none from file://).
//
//   lindra_page_pack TEMPLATE WASM PSF OUT
//
// The font is a PC screen font (PSF 1 or 2, uncompressed) of 8x16 glyphs
// with a Unicode table; the script gets its 256 glyphs in code page 437
// order, each the glyph that the font has for the byte's character, 16 rows
// of 8 pixels, the leftmost pixel in the high bit.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

[[noreturn]] void Die(const std::string& message) {
  fprintf(stderr, "lindra_page_pack: %s\n", message.c_str());
  exit(1);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Die("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 2]);
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

uint32_t Le32(const std::string& d, size_t at) {
  if (at + 4 > d.size()) Die("the font is cut short");
  return static_cast<uint8_t>(d[at]) | static_cast<uint8_t>(d[at + 1]) << 8 |
         static_cast<uint8_t>(d[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(d[at + 3])) << 24;
}

// A font's glyphs and, for each character, the first glyph that shows it.
struct Font {
  uint32_t height = 0;
  uint32_t row_bytes = 1;
  std::vector<std::string> glyphs;
  std::map<char32_t, uint32_t> glyph_of;
};

void Map(Font& f, char32_t c, uint32_t glyph) { f.glyph_of.emplace(c, glyph); }

Font ReadPsf(const std::string& d) {
  Font f;
  size_t table = 0;
  bool utf8_table = false;
  uint32_t count = 0, bytes_per_glyph = 0;
  size_t first = 0;
  if (d.size() >= 4 && static_cast<uint8_t>(d[0]) == 0x36 && static_cast<uint8_t>(d[1]) == 0x04) {
    const uint8_t mode = static_cast<uint8_t>(d[2]);
    f.height = static_cast<uint8_t>(d[3]);
    count = (mode & 1) ? 512 : 256;
    bytes_per_glyph = f.height;
    first = 4;
    if (!(mode & 2)) Die("the font has no Unicode table");
  } else if (d.size() >= 32 && Le32(d, 0) == 0x864AB572) {
    first = Le32(d, 8);
    if (!(Le32(d, 12) & 1)) Die("the font has no Unicode table");
    count = Le32(d, 16);
    bytes_per_glyph = Le32(d, 20);
    f.height = Le32(d, 24);
    const uint32_t width = Le32(d, 28);
    f.row_bytes = (width + 7) / 8;
    if (width != 8) Die("the font's glyphs are not 8 pixels wide");
    utf8_table = true;
  } else {
    Die("not a PSF font");
  }
  if (f.height != 16) Die("the font's glyphs are not 16 pixels high");
  table = first + static_cast<size_t>(count) * bytes_per_glyph;
  if (table > d.size()) Die("the font is cut short");
  for (uint32_t g = 0; g < count; g++)
    f.glyphs.push_back(d.substr(first + g * bytes_per_glyph, 16));
  uint32_t glyph = 0;
  size_t i = table;
  while (glyph < count && i < d.size()) {
    if (!utf8_table) {
      if (i + 2 > d.size()) break;
      const uint16_t u = static_cast<uint8_t>(d[i]) | static_cast<uint8_t>(d[i + 1]) << 8;
      i += 2;
      if (u == 0xFFFF) {
        glyph++;
      } else if (u != 0xFFFE) {
        Map(f, u, glyph);
      }
      continue;
    }
    const uint8_t b = static_cast<uint8_t>(d[i]);
    if (b == 0xFF) {
      glyph++;
      i++;
      continue;
    }
    if (b == 0xFE) {  // sequences follow: none is one character
      while (i < d.size() && static_cast<uint8_t>(d[i]) != 0xFF) i++;
      continue;
    }
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n && i + k < d.size(); k++)
      c = c << 6 | (static_cast<uint8_t>(d[i + k]) & 0x3F);
    Map(f, c, glyph);
    i += n;
  }
  return f;
}

// The 256 glyphs of code page 437, 16 bytes each.
std::string Cp437Glyphs(const Font& f) {
  std::string out;
  for (int b = 0; b < 256; b++) {
    const char32_t c = platform::Cp437Glyph(static_cast<uint8_t>(b));
    const auto it = f.glyph_of.find(c);
    if (it == f.glyph_of.end()) {
      char text[80];
      snprintf(text, sizeof text, "the font has no glyph for %02Xh (U+%04X)", b,
               static_cast<unsigned>(c));
      Die(text);
    }
    out += f.glyphs[it->second];
  }
  return out;
}

void Replace(std::string& text, const std::string& mark, const std::string& with) {
  const size_t at = text.find(mark);
  if (at == std::string::npos) Die("the template has no " + mark);
  text.replace(at, mark.size(), with);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) Die("usage: lindra_page_pack TEMPLATE WASM PSF OUT");
  std::string script = ReadAll(argv[1]);
  Replace(script, "@LINDRA_WASM@", Base64(ReadAll(argv[2])));
  Replace(script, "@LINDRA_FONT@", Base64(Cp437Glyphs(ReadPsf(ReadAll(argv[3])))));
  std::ofstream out(argv[4], std::ios::binary);
  out << script;
  if (!out.flush()) Die(std::string("cannot write ") + argv[4]);
  return 0;
}
