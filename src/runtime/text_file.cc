#include "runtime/text_file.h"

#include "platform/pc.h"
#include "runtime/system.h"

namespace {

constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint16_t kMaxLine = 255;

bool EndsLine(uint8_t b) { return b == kCr || b == kCtrlZ; }

// Notes the LFs of the block just read for as long as no CR or Ctrl-Z has
// come: after that a file is no Unix text file, and a block costs one test.
void NoteLoneLfs(TextFile& f) {
  ReadNotes& notes = f.notes;
  if (notes.ended) return;
  BufferIndex i = 0;
  for (; i < f.end && notes.bytes_before + i < kMaxLine; i++) {
    const uint8_t b = f.buffer[i];
    if (EndsLine(b)) break;
    if (b == kLf) {
      notes.lf_seen = true;
      notes.lfs_kept++;
    }
  }
  for (; i < f.end; i++) {
    const uint8_t b = f.buffer[i];
    if (EndsLine(b)) {
      notes.ended = true;
      notes.cr_seen = b == kCr;
      return;
    }
    if (b == kLf) notes.lf_seen = true;
  }
  const uint32_t before = notes.bytes_before + f.end;
  notes.bytes_before = static_cast<uint16_t>(before < kMaxLine ? before : kMaxLine);
}

// Refills an empty read buffer; false at the end of the file or on failure.
bool Refill(TextFile& f) {
  uint32_t got = 0;
  uint16_t error = DosRead(f.handle, f.buffer, f.size, &got);
  f.pos = 0;
  f.end = static_cast<BufferIndex>(error == 0 && got <= f.size ? got : 0);
  if (error != 0) SetIOResult(error);
  f.ends.Forget();
  NoteLoneLfs(f);
  return f.end > 0;
}

void Flush(TextFile& f) {
  if (f.pos == 0) return;
  uint32_t written = 0;
  uint16_t error = DosWrite(f.handle, f.buffer, f.pos, &written);
  if (error == 0 && written < f.pos) error = kDosDiskFull;
  if (error != 0) SetIOResult(error);
  f.pos = 0;
}

// ---- Taking a line out of the buffer, 16 bytes at a time -------------------

constexpr unsigned kChunk = 16;

#if defined(__SSE2__)

typedef char Chunk __attribute__((vector_size(kChunk)));

// The offset of the first CR or Ctrl-Z of the 16 bytes at from, or kChunk;
// given a place, the 16 bytes are also copied there.
unsigned ScanChunk(const uint8_t* from, uint8_t* to = nullptr) {
  Chunk bytes;
  __builtin_memcpy(&bytes, from, kChunk);
  if (to != nullptr) __builtin_memcpy(to, &bytes, kChunk);
  Chunk ends = (bytes == kCr) | (bytes == kCtrlZ);
  unsigned marks = static_cast<unsigned>(__builtin_ia32_pmovmskb128(ends));
  return marks == 0 ? kChunk : static_cast<unsigned>(__builtin_ctz(marks));
}

// The same for the 32 bytes at from, which are all copied to to: one test
// for two chunks.
unsigned ScanPair(const uint8_t* from, uint8_t* to) {
  Chunk first, second;
  __builtin_memcpy(&first, from, kChunk);
  __builtin_memcpy(&second, from + kChunk, kChunk);
  __builtin_memcpy(to, &first, kChunk);
  __builtin_memcpy(to + kChunk, &second, kChunk);
  const Chunk ends_first = (first == kCr) | (first == kCtrlZ);
  const Chunk ends_second = (second == kCr) | (second == kCtrlZ);
  const unsigned marks = static_cast<unsigned>(__builtin_ia32_pmovmskb128(ends_first)) |
                         static_cast<unsigned>(__builtin_ia32_pmovmskb128(ends_second)) << 16;
  return marks == 0 ? 2 * kChunk : static_cast<unsigned>(__builtin_ctz(marks));
}

#else  // a machine word at a time

// A machine word, for looking at several bytes at once.
using Word = uintptr_t;
constexpr unsigned kWordsPerChunk = kChunk / sizeof(Word);

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "byte n of a word is bits 8n to 8n+7");
static_assert(kChunk % sizeof(Word) == 0, "whole words");

constexpr Word kOnes = static_cast<Word>(~Word{0}) / 0xFF;  // 01h in every byte
constexpr Word kHighBits = kOnes << 7;                      // 80h in every byte

// 80h in the bytes of w that are below n (n at most 80h), and possibly in
// bytes above the first of them; the lowest one is always right.
constexpr Word BytesBelow(Word w, uint8_t n) { return (w - kOnes * n) & ~w & kHighBits; }

// The same for the bytes equal to b.
constexpr Word BytesEqual(Word w, uint8_t b) { return BytesBelow(w ^ (kOnes * b), 1); }

unsigned LowestByte(Word marks) {
  if constexpr (sizeof(Word) > sizeof(unsigned)) {
    return static_cast<unsigned>(__builtin_ctzll(marks)) / 8;
  } else {
    return static_cast<unsigned>(__builtin_ctz(marks)) / 8;
  }
}

// The offset of the first CR or Ctrl-Z of the 16 bytes at from, or kChunk;
// given a place, the 16 bytes are also copied there.  Text holds few
// control characters, so the bytes are first tested for any below 20h, and
// only then for the two.
unsigned ScanChunk(const uint8_t* from, uint8_t* to = nullptr) {
  Word words[kWordsPerChunk];
  __builtin_memcpy(words, from, kChunk);
  if (to != nullptr) __builtin_memcpy(to, words, kChunk);
  Word below = 0;
  for (Word w : words) below |= BytesBelow(w, 0x20);
  if (below == 0) return kChunk;
  for (unsigned k = 0; k < kWordsPerChunk; k++) {
    Word marks = BytesEqual(words[k], kCr) | BytesEqual(words[k], kCtrlZ);
    if (marks != 0) return k * sizeof(Word) + LowestByte(marks);
  }
  return kChunk;
}

// The same for the 32 bytes at from, which are all copied to to.
unsigned ScanPair(const uint8_t* from, uint8_t* to) {
  const unsigned first = ScanChunk(from, to);
  const unsigned second = ScanChunk(from + kChunk, to + kChunk);
  return first < kChunk ? first : kChunk + second;
}

#endif

int Min(int a, int b) { return a < b ? a : b; }

// The slow way of TakeLine, a byte at a time from i, where the line's
// byte i goes to s.text[d]; for the few bytes that chunks cannot take.
BufferIndex TakeLineBytes(const TextFile& f, int i, int d, String& s) {
  const int end = f.end;
  for (; i < end && !EndsLine(f.buffer[i]); i++) {
    if (d < kMaxLine) s.text[d++] = f.buffer[i];
  }
  s.length = static_cast<uint8_t>(d);
  return static_cast<BufferIndex>(i);
}

// The index of the CR or Ctrl-Z that ends the line from f.pos on, or f.end,
// for a line that has filled s: the rest of it is dropped.  As in TakeLine,
// a chunk may reach past f.end.
BufferIndex SkipLine(const TextFile& f) {
  const int end = f.end;
  const int size = f.size;
  int i = f.pos;
  for (; i < end && i + static_cast<int>(kChunk) <= size; i += kChunk) {
    unsigned at = ScanChunk(f.buffer + i);
    if (at < kChunk) return static_cast<BufferIndex>(Min(i + static_cast<int>(at), end));
  }
  while (i < end && !EndsLine(f.buffer[i])) i++;
  return static_cast<BufferIndex>(Min(i, end));
}

// Appends to s the bytes of the line from f.pos on, as far as s has room,
// and returns the index of the CR or Ctrl-Z that ends the line, or f.end
// when the line goes on past the buffer.
//
// The bytes go 16 at a time: each chunk is copied whole and then looked at,
// and only the bytes up to the line's end are counted.  A chunk may reach
// past f.end into bytes left over from an earlier block: an end found there
// counts as f.end.  The last bytes of the buffer go as its last 16 bytes,
// of which those before i belong to this line and are in s already, so they
// go to the same place again.  What chunks cannot take (a line that starts
// in the last 16 bytes, or nears 255) goes a byte at a time.
BufferIndex TakeLine(const TextFile& f, String& s) {
  const int last_chunk = f.size - kChunk;
  const int start = f.pos;
  int i = start;         // the next byte of the buffer to look at
  int d = s.length;      // where byte i goes in s
  unsigned at = kChunk;  // the line's end in the chunk at i
  // The chunk at i must lie in the buffer, start before f.end and fit in s.
  const int last = Min(Min(last_chunk, f.end - 1), start + (kMaxLine - kChunk) - d);
  if (i <= last) {
    const uint8_t* from = f.buffer + i;
    const uint8_t* const final = f.buffer + last;
    uint8_t* to = s.text + d;
    while ((at = ScanChunk(from, to)) == kChunk) {
      from += kChunk;
      to += kChunk;
      if (from > final) break;
    }
    i = static_cast<int>(from - f.buffer);
    d = static_cast<int>(to - s.text);
  }
  if (at == kChunk && i < static_cast<int>(f.end)) {
    // The rest of the buffer, as its last chunk, which starts back bytes
    // before i.
    const int back = i - last_chunk;
    if (back <= 0 || start > last_chunk || d - back + kChunk > kMaxLine) {
      return TakeLineBytes(f, i, d, s);
    }
    i = last_chunk;
    d -= back;
    at = ScanChunk(f.buffer + i, s.text + d);
  }
  int stop = Min(i + static_cast<int>(at), f.end);
  s.length = static_cast<uint8_t>(d + (stop - i));
  return static_cast<BufferIndex>(stop);
}

// A whole line, for one whose end, or its 256th byte, lies in the buffer
// with a byte behind it, as nearly every line of a large block does: the
// chunks need no check against the buffer's end, and the CR's LF is there.
// The first 224 bytes go as pairs of chunks, then a chunk, then the last
// chunk of 255 bytes, which starts at byte 255 - 16.  False for a longer
// line, which has then filled s, its further bytes to be dropped.  Given a
// place too, the bytes are also copied there, where 256 bytes may be
// written.
template <bool kAlso>
bool TakeWholeLine(TextFile& f, String& s, uint8_t* also) {
  constexpr unsigned kPairs = 7 * 2 * kChunk;  // 224
  constexpr unsigned kLastChunk = kMaxLine - kChunk;
  const uint8_t* const from = f.buffer + f.pos;
  unsigned length = 0;
  unsigned at;
  for (;;) {
    if (kAlso) __builtin_memcpy(also + length, from + length, 2 * kChunk);
    at = ScanPair(from + length, s.text + length);
    if (at < 2 * kChunk) break;
    length += 2 * kChunk;
    if (length == kPairs) {
      if (kAlso) __builtin_memcpy(also + length, from + length, kChunk);
      at = ScanChunk(from + length, s.text + length);
      if (at == kChunk) {
        length = kLastChunk;
        if (kAlso) __builtin_memcpy(also + length, from + length, kChunk);
        at = ScanChunk(from + length, s.text + length);
      }
      break;
    }
  }
  length += at;
  if (length == kMaxLine && !EndsLine(from[kMaxLine])) {
    s.length = kMaxLine;
    f.pos = static_cast<BufferIndex>(f.pos + kMaxLine);
    return false;
  }
  s.length = static_cast<uint8_t>(length);
  f.pos = static_cast<BufferIndex>(f.pos + length);
  if (f.buffer[f.pos] == kCtrlZ) return true;
  f.pos++;  // past the CR, and past an LF right behind it
  if (f.buffer[f.pos] == kLf) f.pos++;
  return true;
}

// ReadLineFrom for a line that may cross blocks: s holds its first bytes
// already.  A line of more than 255 bytes is noted as cut.
void ReadLineRest(TextFile& f, String& s) {
  uint32_t taken = s.length;  // the line's bytes so far
  for (;;) {
    if (f.pos == f.end && !Refill(f)) break;
    const BufferIndex from = f.pos;
    const BufferIndex stop = s.length == kMaxLine ? SkipLine(f) : TakeLine(f, s);
    taken += stop - from;
    f.pos = stop;
    if (stop == f.end) continue;  // the line goes on in the next block
    if (f.buffer[stop] == kCtrlZ) break;
    f.pos++;  // past the CR, and past an LF right behind it
    if (f.pos == f.end && !Refill(f)) break;
    if (f.buffer[f.pos] == kLf) f.pos++;
    break;
  }
  if (taken > kMaxLine && f.notes.cut_lines != ~uint32_t{0}) f.notes.cut_lines++;
}

// ---- The line ends of a large block, and the lines between them ------------

#if defined(__SSE2__)

// Bit i set where byte i of the 64 at from is a CR or a Ctrl-Z.
inline uint64_t EndMarks(const uint8_t* from) {
  uint64_t marks = 0;
#pragma GCC unroll 4
  for (unsigned k = 0; k < 4; k++) {
    Chunk bytes;
    __builtin_memcpy(&bytes, from + k * kChunk, kChunk);
    const Chunk ends = (bytes == kCr) | (bytes == kCtrlZ);
    marks |= static_cast<uint64_t>(static_cast<unsigned>(__builtin_ia32_pmovmskb128(ends)))
             << (k * kChunk);
  }
  return marks;
}

#else

inline uint64_t EndMarks(const uint8_t* from) {
  uint64_t marks = 0;
  for (unsigned i = 0; i < 64; i++) marks |= static_cast<uint64_t>(EndsLine(from[i])) << i;
  return marks;
}

#endif

// Fills f.ends with the places of the CRs and Ctrl-Zs of the block, 64
// bytes at a time.  Each group's places go three at a time with no test of
// how many there are (a group of text rarely holds more): a place is
// written at every step, and the count moves on only for a real one.  The bytes of the last group
// past f.end, left over from an earlier block, are masked off.
// (A template, so that a build without line ends compiles none of this.)
template <typename File>
[[gnu::noinline]] void FindLineEnds(File& f) {
  if constexpr (kFileLineEnds) {
    static_assert(kFileBufferSize % 64 == 0, "whole groups of 64 bytes");
    auto& ends = f.ends;
    const uint32_t end = f.end;
    uint32_t n = 0;
    for (uint32_t base = 0; base < end; base += 64) {
      uint64_t marks = EndMarks(f.buffer + base);
      if (end - base < 64) marks &= (uint64_t{1} << (end - base)) - 1;
      constexpr uint64_t kTop = uint64_t{1} << 63;  // a place for a step with no mark left
      do {
#pragma GCC unroll 3
        for (unsigned step = 0; step < 3; step++) {
          ends.at[n] = base + static_cast<uint32_t>(__builtin_ctzll(marks | kTop));
          n += marks != 0;
          marks &= marks - 1;
        }
      } while (marks != 0);
    }
    ends.at[n] = ends.kPastAny;
    ends.next = 0;
    ends.found = true;
  }
}

// Copies the n bytes at from (at most 255) to to and to the line's text,
// as moves of 16 bytes: the first kFixed bytes whatever n is, so that a
// line of the usual lengths goes with no test of its length, then the rest
// up to n, of which the last move ends at byte n of the text.  Up to
// kFixed, or n + 16, bytes at to may be written.
constexpr unsigned kFixed = 160;

inline void CopyLine(uint8_t* to, String& line, const uint8_t* from, unsigned n) {
#pragma GCC unroll 16
  for (unsigned i = 0; i < kFixed; i += kChunk) {
    uint8_t bytes[kChunk];
    __builtin_memcpy(bytes, from + i, kChunk);
    __builtin_memcpy(to + i, bytes, kChunk);
    __builtin_memcpy(line.text + i, bytes, kChunk);
  }
  if (n > kFixed) [[unlikely]] {
    for (unsigned i = kFixed; i < n; i += kChunk) {
      if (i > kMaxLine - kChunk) i = n - kChunk;
      uint8_t bytes[kChunk];
      __builtin_memcpy(bytes, from + i, kChunk);
      __builtin_memcpy(to + i, bytes, kChunk);
      __builtin_memcpy(line.text + i, bytes, kChunk);
    }
  }
  line.length = static_cast<uint8_t>(n);
}

// ConvertLine where the line's end is known from the block's line ends,
// lies in the block with a byte behind it, and the line's moves stay in
// both buffers: one copy of a known length.  False, having done nothing
// but find the line ends, where not.
template <typename File>
bool ConvertKnownLine(File& in, String& line, File& out, const String& prefix, const String& suffix,
                      uint32_t room) {
  using text_file_detail::MoveText;
  if constexpr (kFileLineEnds) {
    if (in.mode == kFileReading && out.mode == kFileWriting &&
        in.pos + kMaxLine + 1 <= kFileBufferSize && out.size - out.pos >= room) {
      if (!in.ends.found) FindLineEnds(in);
      const uint32_t* const at = in.ends.at;
      uint32_t k = in.ends.next;
      while (at[k] < in.pos) k++;  // past lines read another way
      in.ends.next = k;
      const uint32_t stop = at[k];
      const uint32_t length = stop - in.pos;
      if (length <= kMaxLine && stop + 1 < in.end) {
        uint8_t* to = out.buffer + out.pos;
        MoveText(to, prefix.text, prefix.length);
        to += prefix.length;
        CopyLine(to, line, in.buffer + in.pos, length);
        to += length;
        MoveText(to, suffix.text, suffix.length);
        to += suffix.length;
        to[0] = kCr;
        to[1] = kLf;
        out.pos = static_cast<BufferIndex>(to + 2 - out.buffer);
        uint32_t next = stop;
        if (in.buffer[stop] == kCr) next += 1 + (in.buffer[stop + 1] == kLf);
        in.pos = static_cast<BufferIndex>(next);
        in.ends.next = k + 1;
        return true;
      }
    }
  }
  return false;
}

void Open(TextFile& f, const String& name, FileMode mode, BufferIndex size) {
  f.name = name;
  f.size = size;
  f.pos = 0;
  f.end = 0;
  f.notes = ReadNotes();
  f.ends.Forget();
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

void OpenForReading(TextFile& f, const String& name, BufferIndex size) {
  Open(f, name, kFileReading, size);
}

void CreateForWriting(TextFile& f, const String& name, BufferIndex size) {
  Open(f, name, kFileWriting, size);
}

bool AtEndOfFileRefilling(TextFile& f) {
  if (f.mode != kFileReading) return true;
  if (f.pos == f.end && !Refill(f)) return true;
  return f.buffer[f.pos] == kCtrlZ;
}

void ReadLineFrom(TextFile& f, String& s) {
  s.length = 0;
  if (f.mode != kFileReading) return;
  if (kFileBufferSize > kMaxLine + 1 && f.end - f.pos > kMaxLine + 1 &&
      TakeWholeLine<false>(f, s, nullptr)) {
    return;
  }
  ReadLineRest(f, s);
}

void ConvertLine(TextFile& in, String& line, TextFile& out, const String& prefix,
                 const String& suffix) {
  using text_file_detail::MoveText;
  // Room for the moves of prefix, line and suffix, each up to 16 bytes past
  // its end, and CR LF.
  const uint32_t room = prefix.length + suffix.length + kMaxLine + 3 * 16 + 2;
  if (ConvertKnownLine(in, line, out, prefix, suffix, room)) return;
  if (kFileBufferSize >= 4 * 256 && in.mode == kFileReading && out.mode == kFileWriting &&
      in.end - in.pos > kMaxLine + 1 && out.size - out.pos >= room) {
    uint8_t* to = out.buffer + out.pos;
    MoveText(to, prefix.text, prefix.length);
    to += prefix.length;
    line.length = 0;
    // A longer line has filled line, and the rest of it is passed over.
    if (!TakeWholeLine<true>(in, line, to)) ReadLineRest(in, line);
    to += line.length;
    MoveText(to, suffix.text, suffix.length);
    to += suffix.length;
    to[0] = kCr;
    to[1] = kLf;
    out.pos = static_cast<BufferIndex>(to + 2 - out.buffer);
    return;
  }
  ReadLineFrom(in, line);
  if (IOFailurePending()) return;
  WriteTo(out, prefix);
  WriteTo(out, line);
  WriteTo(out, suffix);
  EndLineTo(out);
}

[[gnu::noinline]] void CopyBytes(uint8_t* to, const uint8_t* from, unsigned n) {
  __builtin_memcpy(to, from, n);
}

void PutFlushing(TextFile& f, const uint8_t* bytes, uint16_t count) {
  if (f.mode != kFileWriting) return;
  while (count > 0) {
    const uint32_t room = f.size - f.pos;
    const uint16_t n = static_cast<uint16_t>(count < room ? count : room);
    CopyBytes(f.buffer + f.pos, bytes, n);
    f.pos = static_cast<BufferIndex>(f.pos + n);
    bytes += n;
    count = static_cast<uint16_t>(count - n);
    if (f.pos == f.size) Flush(f);
  }
}

void CloseFile(TextFile& f) {
  if (f.mode == kFileClosed) return;
  if (f.mode == kFileWriting) Flush(f);
  uint16_t error = DosClose(f.handle);
  if (error != 0) SetIOResult(error);
  f.mode = kFileClosed;
}
