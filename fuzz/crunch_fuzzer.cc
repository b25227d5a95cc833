// Fuzzes the crunched-image decoder.  The input is a destination size and a
// length (two bytes each, low byte first) and then the codes.  The codes are
// copied into a heap block of exactly the length and decoded into a heap
// destination of exactly its size, so that the address sanitizer catches a
// read past the length or a write outside the destination; every cell must
// be what a plain model of the code set paints.  The same codes are also
// painted into the screen's cell memory.
#include <stdint.h>
#include <string.h>

#include <array>
#include <memory>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/testing/fake_pc.h"
#include "screen/uncrunch.h"

namespace {

constexpr uint32_t kRowBytes = 160;

// What a destination holds before decoding, up to the largest one: no code
// paints this pattern by chance over a run of cells.
const uint8_t* Before() {
  static const std::array<uint8_t, 0x10000> pattern = [] {
    std::array<uint8_t, 0x10000> bytes;
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
  }();
  return pattern.data();
}

// The code set, one code at a time against a budget of source bytes.  Cells
// go where the write position says; one that does not lie wholly inside the
// destination is not painted.  A run whose operands lie past the length is
// not painted either, as the program's decoder chooses.
std::vector<uint8_t> ModelPaint(const uint8_t* codes, uint16_t length, size_t size) {
  std::vector<uint8_t> cells(Before(), Before() + size);
  uint8_t attr = 0;
  uint32_t row_start = 0, pos = 0;
  auto put = [&](uint8_t ch, uint32_t count) {
    for (uint32_t k = 0; k < count; k++, pos += 2) {
      if (pos + 2 <= size) {
        cells[pos] = ch;
        cells[pos + 1] = attr;
      }
    }
  };
  uint32_t i = 0;
  while (i < length) {
    const uint8_t code = codes[i];
    const uint32_t bytes = code == 0x19 ? 2 : code == 0x1A ? 3 : 1;
    if (length - i < bytes) break;
    if (code >= 0x20) {
      put(code, 1);
    } else if (code <= 0x0F) {
      attr = static_cast<uint8_t>((attr & 0xF0) | code);
    } else if (code <= 0x17) {
      attr = static_cast<uint8_t>((attr & 0x8F) | ((code - 0x10) * 16));
    } else if (code == 0x18) {
      row_start += kRowBytes;
      pos = row_start;
    } else if (code == 0x19) {
      put(' ', codes[i + 1] + 1u);
    } else if (code == 0x1A) {
      put(codes[i + 2], codes[i + 1] + 1u);
    } else if (code == 0x1B) {
      attr ^= 0x80;
    }
    i += bytes;
  }
  return cells;
}

// Whole cells must match; a last odd byte holds no cell, and what happens to
// it is the decoder's own business, as long as nothing beyond it is touched.
void CheckCells(const uint8_t* got, const std::vector<uint8_t>& expected, const char* what) {
  const size_t whole = expected.size() & ~size_t{1};
  if (whole == 0) return;
  FUZZ_CHECK(memcmp(got, expected.data(), whole) == 0, what);
}

void CheckScreen(const uint8_t* codes, uint16_t length) {
  static bool started = false;
  if (!started) {
    fake::Start(80, 25);
    started = true;
  }
  fake::Machine& screen = fake::Pc();
  const size_t size = static_cast<size_t>(screen.memory_size());
  FUZZ_CHECK(size <= 0x10000, "the screen's cells fit the pattern");
  memcpy(screen.memory(), Before(), size);
  UnCrunchToScreen(codes, 0xB800, length);
  CheckCells(screen.memory(), ModelPaint(codes, length, size),
             "the screen holds the model's cells");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint16_t destination_size = static_cast<uint16_t>(data[0] | data[1] << 8);
  uint16_t length = static_cast<uint16_t>(data[2] | data[3] << 8);
  if (length > size - 4) length = static_cast<uint16_t>(size - 4);

  std::unique_ptr<uint8_t[]> codes(new uint8_t[length]);
  memcpy(codes.get(), data + 4, length);
  std::unique_ptr<uint8_t[]> destination(new uint8_t[destination_size]);
  memcpy(destination.get(), Before(), destination_size);

  UnCrunch(codes.get(), destination.get(), length, destination_size);
  CheckCells(destination.get(), ModelPaint(codes.get(), length, destination_size),
             "the destination holds the model's cells");

  CheckScreen(codes.get(), length);
  return 0;
}
