// Text files read and written line by line through a buffer of one host
// block (kFileBlock: 128 bytes on DOS, 64 KiB on the other hosts), so that a
// block goes to or from the system with no other copy and a line is scanned
// and copied once on each side.  A failure sets the I/O result (system.h);
// the caller's I/O check acts on it.
//
// A conversion makes these calls for every line, so the work that stays in
// the buffer is inline; only a block read or written goes to the system.
#ifndef LINDRA_RUNTIME_TEXT_FILE_H_
#define LINDRA_RUNTIME_TEXT_FILE_H_

#include <stdint.h>

#include "platform/pc.h"
#include "runtime/pstring.h"

enum FileMode : uint8_t { kFileClosed, kFileReading, kFileWriting };

constexpr uint32_t kFileBufferSize = kFileBlock;

// A place in the buffer: 16 bits for DOS's records, which keeps its code
// small, 32 for the larger blocks of the other hosts.
template <bool kWide>
struct BufferIndexOf {
  using Type = uint16_t;
};
template <>
struct BufferIndexOf<true> {
  using Type = uint32_t;
};
using BufferIndex = BufferIndexOf<(kFileBufferSize > 0x7FFF)>::Type;
static_assert(kFileBufferSize <= static_cast<BufferIndex>(~BufferIndex{0}) / 2,
              "a place in the buffer, and a place one past it, fit a BufferIndex");
static_assert(kFileBufferSize >= 128 && kFileBufferSize % 32 == 0,
              "the buffer holds whole chunks of the line scan");

// What reading found that the line rules pass over without a word, for the
// notices after a conversion.  Until a CR or a Ctrl-Z comes, the file read
// so far is one line: lfs_kept counts the LFs among its first 255 bytes, the
// ones that line keeps.  cut_lines counts the lines cut at 255 characters.
struct ReadNotes {
  uint32_t cut_lines = 0;
  uint16_t bytes_before = 0;  // bytes before the block in the buffer, up to 255
  uint8_t lfs_kept = 0;
  bool lf_seen = false;  // an LF before the first CR or Ctrl-Z
  bool cr_seen = false;  // a CR before the first Ctrl-Z
  bool ended = false;    // a CR or a Ctrl-Z came: nothing more to note
};

// Where the lines of a large read buffer end: the places of its CRs and
// Ctrl-Zs, in order, found for the whole block in one pass the first time a
// conversion takes a line from it.  A conversion's line is then a copy of a
// known length: no scan and no test at every few bytes of the line.  DOS's
// buffer of one record is too small for it to pay, and holds none.
constexpr bool kFileLineEnds = kFileBufferSize >= 4 * 256;

template <bool kHeld>
struct LineEndsOf {
  void Forget() {}
};
template <>
struct LineEndsOf<true> {
  // The places found, then a mark past any place; a pass may also write
  // a few entries behind the mark.
  static constexpr uint32_t kPastAny = ~uint32_t{0};
  bool found = false;  // at holds the places of the block in the buffer
  uint32_t next = 0;   // the first entry that may lie at or after pos
  uint32_t at[kFileBufferSize + 8];
  void Forget() { found = false; }
};
using LineEnds = LineEndsOf<kFileLineEnds>;

struct TextFile {
  String name;  // used whole, however long: a cut name would open another file
  uint16_t handle = 0;
  FileMode mode = kFileClosed;
  BufferIndex size = kFileBufferSize;  // the part of the buffer in use
  BufferIndex pos = 0;                 // next byte to read, or bytes pending output
  BufferIndex end = 0;                 // bytes held by the buffer when reading
  ReadNotes notes;
  uint8_t buffer[kFileBufferSize];
  [[no_unique_address]] LineEnds ends;
};

// Opens an existing file read-only; a failure only sets the I/O result.
// The buffer moves size bytes at a time: the whole block, unless a test
// asks for a smaller one (a multiple of 32, at least 128).
void OpenForReading(TextFile& f, const String& name, BufferIndex size = kFileBufferSize);
// Creates the file, or empties an existing one.
void CreateForWriting(TextFile& f, const String& name, BufferIndex size = kFileBufferSize);

// The parts of the operations below that go to the system: AtEndOfFile
// with a refill of the buffer, and appending bytes with a write of each
// block that they fill.
bool AtEndOfFileRefilling(TextFile& f);
void PutFlushing(TextFile& f, const uint8_t* bytes, uint16_t count);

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
// is never read past.
void ReadLineFrom(TextFile& f, String& s);

namespace text_file_detail {

constexpr unsigned kMove = 16;
// Room for any string moved as whole chunks of kMove bytes.
constexpr uint32_t kWideRoom = 256;

// Copies the n bytes of a string's text (at most 255) as whole moves of 16
// bytes from its start; up to 16 bytes behind them at to may be written.
// The moves read the string where its reader wrote it, 16 bytes at a time,
// so each read is served from those writes in flight: a read across two of
// them would wait until they reach memory.  Only a string of more than 240
// bytes, whose last move would read past its text, ends with a move that
// ends at byte n.
inline void MoveText(uint8_t* to, const uint8_t* from, unsigned n) {
  constexpr unsigned kLastWhole = 255 / kMove * kMove - kMove;  // 224
  unsigned i = 0;
  do {
    __builtin_memcpy(to + i, from + i, kMove);
    i += kMove;
  } while (i < n && i <= kLastWhole);
  if (i < n) __builtin_memcpy(to + n - kMove, from + n - kMove, kMove);
}

}  // namespace text_file_detail

// Appends the characters of s.
inline void WriteTo(TextFile& f, const String& s) {
  using namespace text_file_detail;
  if (f.mode == kFileWriting) {
    const BufferIndex room = static_cast<BufferIndex>(f.size - f.pos);
    // With room for any string the moves may write past its end: those
    // bytes are not pending and are written over by the next ones.
    if (kFileBufferSize > kWideRoom && room >= kWideRoom) {
      MoveText(f.buffer + f.pos, s.text, s.length);
      f.pos = static_cast<BufferIndex>(f.pos + s.length);
      return;
    }
    // A buffer left short of full needs no write.  A short string goes as
    // one move of 16 bytes where the buffer has room for them.
    if (s.length < room) {
      if (s.length <= kMove && room >= kMove) {
        __builtin_memcpy(f.buffer + f.pos, s.text, kMove);
      } else {
        CopyBytes(f.buffer + f.pos, s.text, s.length);
      }
      f.pos = static_cast<BufferIndex>(f.pos + s.length);
      return;
    }
  }
  PutFlushing(f, s.text, s.length);
}

// Appends CR LF.
inline void EndLineTo(TextFile& f) {
  static constexpr uint8_t kLineEnd[] = {0x0D, 0x0A};
  if (f.mode == kFileWriting && f.pos + 2u < f.size) {
    f.buffer[f.pos] = kLineEnd[0];
    f.buffer[f.pos + 1] = kLineEnd[1];
    f.pos = static_cast<BufferIndex>(f.pos + 2);
    return;
  }
  PutFlushing(f, kLineEnd, sizeof kLineEnd);
}

// One line of a conversion: the next line of in read into line, as
// ReadLineFrom, and prefix, the line, suffix and CR LF appended to out, as
// WriteTo and EndLineTo would, unless the read failed.  Where both buffers
// have room, the line goes straight from the one to the other in the pass
// that scans it (and to line beside).
void ConvertLine(TextFile& in, String& line, TextFile& out, const String& prefix,
                 const String& suffix);

// Writes what is pending and closes.
void CloseFile(TextFile& f);

#endif  // LINDRA_RUNTIME_TEXT_FILE_H_
