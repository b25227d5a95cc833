#include "screen/usage.h"

#include "runtime/console.h"
#include "screen/uncrunch.h"
#include "screen/usage_image.h"
#include "screen/video.h"

void ShowUsage() {
  ClearScreen();
  // The image always goes to the colour buffer, laid out 160 bytes a row.
  constexpr uint16_t kColourSegment = 0xB800;
  UnCrunchToScreen(UsageImage, kColourSegment, kUsageImageLength);
  SetCursorPos(1, 14);
}
