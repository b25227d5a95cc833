// The usage screen as a crunched screen image: colour, row, run and character
// codes that UnCrunch paints into an 80-column text screen from its top-left
// cell.
#ifndef LINDRA_SCREEN_USAGE_IMAGE_H_
#define LINDRA_SCREEN_USAGE_IMAGE_H_

#include <stdint.h>

extern const uint8_t UsageImage[];
// The number of code bytes in UsageImage, taken from the array itself;
// UnCrunch must be given exactly this many, for the last code ends there.
extern const uint16_t kUsageImageLength;

#endif  // LINDRA_SCREEN_USAGE_IMAGE_H_
