// Text files read and written line by line through a 128-byte buffer.  A
// failure sets the I/O result (system.h); the caller's I/O check acts on it.
//
// A conversion makes these calls for every line, so the work that stays in
// the buffer is inline; only a block read or written goes to the system.
// That is the one way a line operation can fail, so each tells whether it
// went there, and a caller may leave out the I/O check after one that did
// not: it would find nothing.
#ifndef LINDRA_RUNTIME_TEXT_FILE_H_
#define LINDRA_RUNTIME_TEXT_FILE_H_

#include <stdint.h>

#include "runtime/pstring.h"

enum FileMode : uint8_t { kFileClosed, kFileReading, kFileWriting };

constexpr uint16_t kFileBufferSize = 128;

struct TextFile {
  String name;  // used whole, however long: a cut name would open another file
  uint16_t handle = 0;
  FileMode mode = kFileClosed;
  uint8_t pos = 0;  // next byte to read, or bytes pending output
  uint8_t end = 0;  // bytes held by the buffer when reading
  uint8_t buffer[kFileBufferSize];
};

// Opens an existing file read-only; a failure only sets the I/O result.
void OpenForReading(TextFile& f, const String& name);
// Creates the file, or empties an existing one.
void CreateForWriting(TextFile& f, const String& name);

// The parts of the operations below that go to the system: AtEndOfFile
// with a refill of the buffer, and appending bytes with a write of each
// block that they fill.
bool AtEndOfFileRefilling(TextFile& f);
bool PutFlushing(TextFile& f, const uint8_t* bytes, uint16_t count);

// Copies n bytes with the run time's memcpy.  It is out of line so that the
// compiler, which knows a string to be short, does not put a string move
// instruction in its place: for the lengths of lines that is slower.
void CopyBytes(uint8_t* to, const uint8_t* from, unsigned n);

// True when no byte is left or the next byte is Ctrl-Z; consumes nothing.
inline bool AtEndOfFile(TextFile& f) {
  if (f.mode == kFileReading && f.pos < f.end) return f.buffer[f.pos] == 0x1A;
  return AtEndOfFileRefilling(f);
}

// The next line: the bytes up to CR, Ctrl-Z or the end of the file, of which
// the first 255 are kept; then past CR and an LF right behind it.  A Ctrl-Z
// is never read past.  True when it read a block from the system.
bool ReadLineFrom(TextFile& f, String& s);

// Appends the characters of s.  True when it wrote a block to the system.
inline bool WriteTo(TextFile& f, const String& s) {
  constexpr unsigned kMove = 16;
  const unsigned room = kFileBufferSize - f.pos;
  // A buffer left short of full needs no write.
  if (f.mode != kFileWriting || s.length >= room) return PutFlushing(f, s.text, s.length);
  // A short string goes as one move of 16 bytes where the buffer has room
  // for them (a string holds 255 bytes, so the move may read past s).
  if (s.length <= kMove && room >= kMove) {
    __builtin_memcpy(f.buffer + f.pos, s.text, kMove);
  } else {
    CopyBytes(f.buffer + f.pos, s.text, s.length);
  }
  f.pos = static_cast<uint8_t>(f.pos + s.length);
  return false;
}

// Appends CR LF.  True when it wrote a block to the system.
inline bool EndLineTo(TextFile& f) {
  static constexpr uint8_t kLineEnd[] = {0x0D, 0x0A};
  if (f.mode == kFileWriting && f.pos + 2 < kFileBufferSize) {
    f.buffer[f.pos] = kLineEnd[0];
    f.buffer[f.pos + 1] = kLineEnd[1];
    f.pos = static_cast<uint8_t>(f.pos + 2);
    return false;
  }
  return PutFlushing(f, kLineEnd, sizeof kLineEnd);
}

// Writes what is pending and closes.
void CloseFile(TextFile& f);

#endif  // LINDRA_RUNTIME_TEXT_FILE_H_
