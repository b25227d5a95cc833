/*
 * Words two messages for the user: why a character or byte sequence could not be recoded, and
 * which inputs hold UTF-8 text. Both go out byte by byte through the caller's put function, so
 * that no buffer has to hold a whole message. Neither ends its line.
 */
#include "runtime/batch_words.h"

#include "platform/cp437.h"
#include "platform/utf8.h"
#include "runtime/decimal.h"

namespace {

struct Out {
  platform::PutShownByte put;
  void* context;

  void Text(const char* s) const {
    while (*s != '\0') put(context, static_cast<uint8_t>(*s++));
  }
  // At least `least` hex digits, in capitals.
  void Hex(uint32_t n, int least) const {
    constexpr char kDigits[] = "0123456789ABCDEF";
    // Counts the digits needed, at least one: 20ACh takes 4 and 1F600h takes 5. The bound of 8
    // also keeps the shift below 32, the width of n.
    int count = 1;
    while (count < 8 && (n >> (4 * count)) != 0) count++;
    if (count < least) count = least;
    for (int i = count - 1; i >= 0; i--)
      put(context, static_cast<uint8_t>(kDigits[(n >> (4 * i)) & 15]));
  }
  void Decimal(uint64_t n) const {
    uint8_t digits[kMostDecimalDigits];
    const uint8_t count = DecimalDigits(n, digits);
    for (uint8_t i = 0; i < count; i++) put(context, digits[i]);
  }
  void Name(const uint8_t* name, uint32_t n) const {
    platform::ShowName(name, n, platform::NameText::kUtf8, put, context);
  }
};

}  // namespace

void PutRefusalReason(const Unrecodable& refusal, platform::PutShownByte put, void* context) {
  const Out out{put, context};
  if (refusal.kind == Unrecodable::kNotUtf8) {
    // Each byte is shown by its value, as they form no character: C3h 28h gives "\xC3\x28 is not
    // UTF-8".
    for (uint8_t i = 0; i < refusal.length; i++) {
      out.Text("\\x");
      out.Hex(refusal.bytes[i], 2);
    }
    out.Text(" is not UTF-8");
    return;
  }
  uint8_t utf8[platform::kMaxUtf8Bytes];
  const int n = platform::EncodeUtf8(refusal.c, utf8);
  out.Text("'");
  out.Name(utf8, static_cast<uint32_t>(n));
  out.Text("' (U+");
  out.Hex(static_cast<uint32_t>(refusal.c), 4);
  out.Text(")");
  // A glyph that the PC shows for a control code is no character of a
  // text: its byte would act as that code.
  const int glyph_of = platform::Cp437FromUnicode(refusal.c);
  // Zero or more means that such a glyph was found, a negative value that there is none.
  if (glyph_of >= 0) {
    out.Text(" is in code page 437 only the glyph of the control code ");
    out.Hex(static_cast<uint32_t>(glyph_of), 2);
    out.Text("h");
    return;
  }
  out.Text(" has no code page 437 form");
}

void PutUtf8Notice(const uint8_t* first, uint32_t n, uint64_t others, platform::PutShownByte put,
                   void* context) {
  const Out out{put, context};
  out.Name(first, n);
  if (others == 1) out.Text(" and 1 other input");
  if (others > 1) {
    out.Text(" and ");
    out.Decimal(others);
    out.Text(" other inputs");
  }
  // Verb and pronoun follow the total, the named input included: with others = 0 it "holds", with
  // 1 they "hold".
  const char* it = others == 0 ? "it" : "them";
  out.Text(others == 0 ? " holds" : " hold");
  out.Text(" UTF-8 text, which the board shows as other characters; --cp437 writes ");
  out.Text(it);
  out.Text(" in code page 437, as the board shows ");
  out.Text(it);
}
