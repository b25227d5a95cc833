#include "runtime/text_file.h"

#include "platform/pc.h"
#include "runtime/system.h"

namespace {

constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint16_t kDiskFull = 101;

// Refills an empty read buffer; false at the end of the file or on failure.
bool Fill(TextFile& f) {
  if (f.pos < f.end) return true;
  uint16_t got = 0;
  uint16_t error = DosRead(f.handle, f.buffer, kFileBufferSize, &got);
  f.pos = 0;
  f.end = static_cast<uint8_t>(error == 0 ? got : 0);
  if (error != 0) SetIOResult(error);
  return f.end > 0;
}

void Flush(TextFile& f) {
  if (f.pos == 0) return;
  uint16_t written = 0;
  uint16_t error = DosWrite(f.handle, f.buffer, f.pos, &written);
  if (error == 0 && written < f.pos) error = kDiskFull;
  if (error != 0) SetIOResult(error);
  f.pos = 0;
}

void Put(TextFile& f, const uint8_t* bytes, uint16_t count) {
  if (f.mode != kFileWriting) return;
  while (count > 0) {
    uint16_t room = static_cast<uint16_t>(kFileBufferSize - f.pos);
    uint16_t n = count < room ? count : room;
    __builtin_memcpy(f.buffer + f.pos, bytes, n);
    f.pos = static_cast<uint8_t>(f.pos + n);
    bytes += n;
    count = static_cast<uint16_t>(count - n);
    if (f.pos == kFileBufferSize) Flush(f);
  }
}

void Open(TextFile& f, const String& name, FileMode mode) {
  f.name = name;
  f.pos = 0;
  f.end = 0;
  f.mode = kFileClosed;
  uint16_t error = mode == kFileReading ? DosOpen(name.text, name.length, &f.handle)
                                        : DosCreate(name.text, name.length, &f.handle);
  if (error != 0) {
    SetIOResult(error);
    return;
  }
  f.mode = mode;
}

}  // namespace

void OpenForReading(TextFile& f, const String& name) { Open(f, name, kFileReading); }

void CreateForWriting(TextFile& f, const String& name) { Open(f, name, kFileWriting); }

bool AtEndOfFile(TextFile& f) {
  if (f.mode != kFileReading) return true;
  if (!Fill(f)) return true;
  return f.buffer[f.pos] == kCtrlZ;
}

void ReadLineFrom(TextFile& f, String& s) {
  s.length = 0;
  if (f.mode != kFileReading) return;
  while (Fill(f)) {
    // Scan the buffer for the end of the line, keeping up to 255 bytes.
    uint8_t start = f.pos;
    uint8_t stop = start;
    while (stop < f.end && f.buffer[stop] != kCr && f.buffer[stop] != kCtrlZ) stop++;
    uint16_t room = static_cast<uint16_t>(255 - s.length);
    uint16_t take = static_cast<uint16_t>(stop - start);
    if (take > room) take = room;
    __builtin_memcpy(s.text + s.length, f.buffer + start, take);
    s.length = static_cast<uint8_t>(s.length + take);
    f.pos = stop;
    if (stop == f.end) continue;  // the line goes on in the next block
    if (f.buffer[stop] == kCtrlZ) return;
    f.pos++;  // past the CR, and past an LF right behind it
    if (Fill(f) && f.buffer[f.pos] == kLf) f.pos++;
    return;
  }
}

void WriteTo(TextFile& f, const String& s) { Put(f, s.text, s.length); }

void EndLineTo(TextFile& f) {
  const uint8_t end[] = {kCr, kLf};
  Put(f, end, sizeof end);
}

void CloseFile(TextFile& f) {
  if (f.mode == kFileClosed) return;
  if (f.mode == kFileWriting) Flush(f);
  uint16_t error = DosClose(f.handle);
  if (error != 0) SetIOResult(error);
  f.mode = kFileClosed;
}
