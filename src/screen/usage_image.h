// The usage screen as a crunched screen image: colour, row, run and character
// codes that UnCrunch paints into an 80-column text screen from its top-left
// cell.
#ifndef LINDRA_SCREEN_USAGE_IMAGE_H_
#define LINDRA_SCREEN_USAGE_IMAGE_H_

#include <stdint.h>

// The number of code bytes in UsageImage; UnCrunch must be given exactly this
// many, for the last code ends there.
constexpr uint16_t kUsageImageLength = 414;

extern const uint8_t UsageImage[kUsageImageLength];

#endif  // LINDRA_SCREEN_USAGE_IMAGE_H_
