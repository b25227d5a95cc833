#include "screen/uncrunch.h"

#include "platform/pc.h"

namespace {

constexpr uint16_t kRowBytes = 160;

// The codes below 20h; every byte from 20h up is a character cell.
constexpr uint8_t kLastForeground = 0x0F;
constexpr uint8_t kFirstBackground = 0x10;
constexpr uint8_t kLastBackground = 0x17;
constexpr uint8_t kNextRow = 0x18;
constexpr uint8_t kSpaceRun = 0x19;
constexpr uint8_t kCharRun = 0x1A;
constexpr uint8_t kBlink = 0x1B;
constexpr uint8_t kFirstChar = 0x20;

// Paints into near memory of a known size.
struct MemoryCells {
  uint8_t* cells;
  uint32_t size;
  bool Store(uint32_t pos, uint8_t ch, uint8_t attr) {
    if (pos + 1 >= size) return false;  // the rest of the run lies outside
    cells[pos] = ch;
    cells[pos + 1] = attr;
    return true;
  }
};

// Paints into the screen's cell memory, which drops what lies outside it.
struct ScreenCells {
  uint16_t segment;
  bool Store(uint32_t pos, uint8_t ch, uint8_t attr) {
    if (pos > 0xFFFE) return false;
    VidStoreCell(segment, static_cast<uint16_t>(pos), ch, attr);
    return true;
  }
};

template <class Cells>
struct Painter {
  Cells out;
  uint32_t pos;
  uint8_t attr;

  void Run(uint8_t ch, uint16_t count) {
    for (uint16_t i = 0; i < count; i++) {
      if (!out.Store(pos, ch, attr)) return;
      pos += 2;
    }
  }
};

template <class Cells>
void Decode(const uint8_t* source, uint16_t length, Cells cells) {
  Painter<Cells> paint{cells, 0, 0};
  uint32_t row_start = 0;
  uint16_t i = 0;
  while (i < length) {
    uint8_t code = source[i++];
    if (code >= kFirstChar) {
      paint.Run(code, 1);
    } else if (code <= kLastForeground) {
      paint.attr = static_cast<uint8_t>((paint.attr & 0xF0) | code);
    } else if (code <= kLastBackground) {
      paint.attr = static_cast<uint8_t>((paint.attr & 0x8F) | ((code - kFirstBackground) << 4));
    } else if (code == kNextRow) {
      row_start += kRowBytes;
      paint.pos = row_start;
    } else if (code == kSpaceRun) {
      // A run cut short by the length is not painted.
      if (i >= length) return;
      paint.Run(' ', static_cast<uint16_t>(source[i++] + 1));
    } else if (code == kCharRun) {
      if (i + 1 >= length) return;
      uint16_t count = static_cast<uint16_t>(source[i] + 1);
      paint.Run(source[i + 1], count);
      i += 2;
    } else if (code == kBlink) {
      paint.attr ^= 0x80;
    }
    // 1Ch-1Fh have no effect.
  }
}

}  // namespace

void UnCrunch(const uint8_t* source, uint8_t* destination, uint16_t length,
              uint16_t destination_size) {
  Decode(source, length, MemoryCells{destination, destination_size});
}

void UnCrunchToScreen(const uint8_t* source, uint16_t segment, uint16_t length) {
  Decode(source, length, ScreenCells{segment});
}
