/*
 * Builds UTF-8 strings for the host, encoding one character at a time into a small buffer.
 */
#include "platform/hosted/utf8_text.h"

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace host {

void AppendUtf8(char32_t c, std::string& out) {
  uint8_t bytes[platform::kMaxUtf8Bytes];
  const int n = platform::EncodeUtf8(c, bytes);
  out.append(reinterpret_cast<const char*>(bytes), n);
}

std::string Cp437NameToUtf8(const uint8_t* name, int length) {
  std::string out;
  for (int i = 0; i < length; i++) {
    // ASCII skips the glyph table, so 01h stays a control code and does not become a smiley.
    if (name[i] < 0x80) {
      out += static_cast<char>(name[i]);
    } else {
      AppendUtf8(platform::Cp437Glyph(name[i]), out);
    }
  }
  return out;
}

}  // namespace host
