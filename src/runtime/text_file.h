// Text files read and written line by line through a buffer of one host
// block (kFileBlock: 128 bytes on DOS, 64 KiB on the other hosts), so that a
// block goes to or from the system with no other copy.  A failure sets the
// I/O result (system.h); the caller's I/O check acts on it.
//
// A conversion (ConvertLines) copies each line once, from the input's
// buffer into the output's, between the prefix and the suffix: where the
// line's end is known from the line ends of the block (line_scan.h), with
// no scan of its own.
#ifndef LINDRA_RUNTIME_TEXT_FILE_H_
#define LINDRA_RUNTIME_TEXT_FILE_H_

#include <stdint.h>

#include "platform/pc.h"
#include "runtime/escape.h"
#include "runtime/line_scan.h"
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
static_assert(kFileBufferSize >= 128 && kFileBufferSize % 64 == 0,
              "the buffer holds whole groups of the line scan");

// What reading by the DOS rule found that it passes over without a word,
// for the interactive program's notice after a conversion.  Until a CR or a
// Ctrl-Z comes, the file read so far is one line: lfs_kept counts the LFs
// among its first 255 bytes, the ones that line keeps.
struct ReadNotes {
  uint16_t bytes_before = 0;  // bytes before the block in the buffer, up to 255
  uint8_t lfs_kept = 0;
  bool lf_seen = false;  // an LF before the first CR or Ctrl-Z
  bool cr_seen = false;  // a CR before the first Ctrl-Z
  bool ended = false;    // a CR or a Ctrl-Z came: nothing more to note
};

// The line ends of the block in the buffer (FindLineEnds), for a buffer
// large enough for them to pay: a line is then a copy of a known length.
// DOS's buffer of one record holds none.
constexpr bool kFileLineEnds = kFileBufferSize >= 4 * 256;
// The smallest part of the buffer in use for which they are found (a test
// may read through a smaller part, as DOS does).
constexpr uint32_t kLineEndsFrom = 4 * 256;

template <bool kHeld>
struct LineEndsOf {
  static constexpr uint32_t* at = nullptr;  // never used: the code that would is left out
};
template <>
struct LineEndsOf<true> {
  uint32_t at[kFileBufferSize + kEndsSlack];
};
using LineEnds = LineEndsOf<kFileLineEnds>;

// How the escaped conversion's bulk loop finds the bytes to escape in the
// lines of a block: each line its own, or by the places found for the
// block, where few or many lines hold such a byte.
enum EscapedBy : uint8_t { kEscapedByLine, kEscapedByFewPlaces, kEscapedByPlaces };

// With known: the places of the bytes that the escaped conversion's lines
// of the block escape, from the first line that its bulk loop took on
// (FindEscapedPlaces), and next, the entry where that loop stopped.  Held
// beside the line ends.
template <bool kHeld>
struct EscapedPlacesOf {  // never used: the code that would is left out
  static inline bool known = false;
  static inline EscapedBy by = kEscapedByLine;
  static inline uint32_t next = 0;
  static constexpr uint32_t* at = nullptr;
};
template <>
struct EscapedPlacesOf<true> {
  bool known = false;
  EscapedBy by = kEscapedByLine;
  uint32_t next = 0;
  uint32_t at[kFileBufferSize + kEndsSlack];
};
using EscapedPlaces = EscapedPlacesOf<kFileLineEnds>;

struct TextFile {
  String name;  // used whole, however long: a cut name would open another file
  uint16_t handle = 0;
  FileMode mode = kFileClosed;
  // Reading: what ends a line.  Under kLinesDetect the first line end
  // decides, and the field then holds the rule taken (kLinesDos for a file
  // with no line end).
  LineRule rule = kLinesDos;
  bool lf_pending = false;             // a CR ended the last block: an LF first in the next is its
  bool ends_known = false;             // ends holds the line ends of the block in the buffer
  BufferIndex size = kFileBufferSize;  // the part of the buffer in use
  BufferIndex pos = 0;                 // next byte to read, or bytes pending output
  BufferIndex end = 0;                 // bytes held by the buffer when reading
  BufferIndex stop = 0;                // with ends_known: the block's first Ctrl-Z, or end
  uint32_t next_end = 0;               // with ends_known: the entry of ends at or after pos
  // Reading: the lines longer than 255 characters, cut to their first 255,
  // so far; and the bytes read from the file so far.
  uint64_t cut_lines = 0;
  uint64_t fetched = 0;
  ReadNotes notes;
  // The scan and the moves may read and write a little past the bytes in use.
  uint8_t buffer[kFileBufferSize + kScanSlack];
  [[no_unique_address]] LineEnds ends;
  [[no_unique_address]] EscapedPlaces escaped;
};

// Opens an existing file read-only, its lines ended by the rule given; a
// failure only sets the I/O result.  The buffer moves size bytes at a
// time: the whole block, unless a test asks for a smaller one (a multiple
// of 64, at least 128).
void OpenForReading(TextFile& f, const String& name, LineRule rule = kLinesDos,
                    BufferIndex size = kFileBufferSize);
// Creates the file, or empties an existing one.
void CreateForWriting(TextFile& f, const String& name, BufferIndex size = kFileBufferSize);
// Reads or writes through a handle that the host has opened already, as
// the two above do once they have opened theirs: nothing read or written
// yet.  The name is left empty.
void UseHandle(TextFile& f, uint16_t handle, FileMode mode, LineRule rule = kLinesDos,
               BufferIndex size = kFileBufferSize);

// True when no byte is left or the next byte is Ctrl-Z; consumes nothing.
bool AtEndOfFileRefilling(TextFile& f);
[[gnu::always_inline]] inline bool AtEndOfFile(TextFile& f) {
  if (f.mode == kFileReading && f.pos < f.end) return f.buffer[f.pos] == kCtrlZ;
  return AtEndOfFileRefilling(f);
}

// The next line: the bytes up to its line end, Ctrl-Z or the end of the
// file, of which the first 255 are kept; then past its line end.  A Ctrl-Z
// is never read past.  A longer line counts in cut_lines.
void ReadLineFrom(TextFile& f, String& s);

// Appends the characters of s; CR LF.
void WriteTo(TextFile& f, const String& s);
void EndLineTo(TextFile& f);
// Appends n bytes; or their escaped form, the quotes opened again at its
// end (escape.h).
void WriteBytes(TextFile& f, const uint8_t* bytes, uint32_t n);
void WriteEscapedBytes(TextFile& f, const uint8_t* bytes, uint32_t n, Escaping escaping);

// ---- A line of any length ---------------------------------------------------

// The bytes of the line at a file's place, a run at a time however long it
// is, by the rules of ReadLineFrom, which takes its lines so: a line end
// across two blocks is one line end, a Ctrl-Z is never read past.
struct LineRuns {
  bool ended = false;
  // Under kLinesUnix: a CR last in the block before, which an LF first in
  // this one makes part of the line end.
  bool cr_held = false;
};
// The next run: true with its n bytes (at least one) at *run, which stay
// valid up to the next call; false once the line has none left, its line
// end passed (or a failure pending).
bool NextLineRun(TextFile& f, LineRuns& runs, const uint8_t** run, uint32_t* n);

// ---- The conversion of a line -----------------------------------------------

// What each input line becomes: the prefix, the line escaped as its
// language needs, the suffix and CR LF.  The interactive program's styles
// write the line as it stands (kEscapeNone); the PPL styles escape by
// kEscapePpl and the Pascal ones by kEscapePascal where the output must
// compile; -U never escapes.
struct Conversion {
  Escaping escaping = kEscapeNone;
  uint8_t head_length = 0;
  uint16_t tail_length = 0;
  uint32_t room = 0;  // the output bytes that one line may take, moves included
  // The prefix; the suffix and CR LF; each with room for moves past it.
  uint8_t head[kMaxLine + kScanSlack];
  uint8_t tail[kMaxLine + 2 + kScanSlack];
};
void SetConversion(Conversion& c, const String& prefix, const String& suffix, Escaping escaping);

// Converts the next lines of in to out, at most `most` of them, and returns
// how many it converted: fewer only when in has no line left
// (AtEndOfFile), when a failure is pending (the I/O check follows), or
// right after a line cut to 255 characters (in.cut_lines then counts it),
// so that the caller knows the number of each cut line.
uint32_t ConvertLines(TextFile& in, TextFile& out, const Conversion& c, uint32_t most);

// Writes what is pending and closes.
void CloseFile(TextFile& f);

#endif  // LINDRA_RUNTIME_TEXT_FILE_H_
