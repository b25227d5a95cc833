#include "platform/output_name.h"

namespace platform {

uint32_t OutputStemLength(const uint8_t* name, uint32_t n, const char* separators) {
  for (uint32_t i = n; i > 0; i--) {
    const uint8_t b = name[i - 1];
    for (const char* s = separators; *s != '\0'; s++) {
      if (b == static_cast<uint8_t>(*s)) return n;  // the last part has no dot
    }
    // A dot that starts the part is no extension's.
    if (b == '.') {
      if (i == 1) return n;
      const uint8_t before = name[i - 2];
      for (const char* s = separators; *s != '\0'; s++) {
        if (before == static_cast<uint8_t>(*s)) return n;
      }
      return i - 1;
    }
  }
  return n;
}

}  // namespace platform
