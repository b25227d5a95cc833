#include "runtime/text_file.h"

#include "platform/pc.h"
#include "runtime/recode.h"
#include "runtime/system.h"
#include "runtime/whole_lines.h"

namespace {

using line_scan_detail::Move;

bool EndsDosLine(uint8_t b) { return b == kCr || b == kCtrlZ; }

// Notes the LFs of the block just read for as long as no CR or Ctrl-Z has
// come: after that a file is no Unix text file, and a block costs one test.
// True when it looked and found that the block holds no CR or Ctrl-Z, so
// that no line ends in it by the DOS rule.
bool NoteLoneLfs(TextFile& f) {
  ReadNotes& notes = f.notes;
  if (notes.ended) return false;
  BufferIndex i = f.pos;
  for (; i < f.end && notes.bytes_before + i < kMaxLine; i++) {
    const uint8_t b = f.buffer[i];
    if (EndsDosLine(b)) break;
    if (b == kLf) {
      notes.lf_seen = true;
      notes.lfs_kept++;
    }
  }
  // Past the first 255 bytes only the first CR or Ctrl-Z counts, and
  // whether an LF comes before it: one pass to the first of the three.
  uint32_t stop = FindFirstLineEnd(f.buffer, i, f.end);
  if (stop < f.end && f.buffer[stop] == kLf) {
    notes.lf_seen = true;
    stop = FindLineEnd(f.buffer, stop, f.end, kCr);
  }
  if (stop < f.end) {
    notes.ended = true;
    notes.cr_seen = f.buffer[stop] == kCr;
    return false;
  }
  const uint32_t before = notes.bytes_before + f.end;
  notes.bytes_before = static_cast<uint16_t>(before < kMaxLine ? before : kMaxLine);
  return true;
}

// Refills an empty read buffer; false at the end of the file or on failure.
// The rule is decided by the first block that holds a line end, before any
// line of it is taken; an LF left over from a CR at the end of the last
// block is passed; the line ends of the block are found.
bool Refill(TextFile& f) {
  f.ends_known = false;
  if constexpr (kFileLineEnds) f.escaped.known = false;
  for (;;) {
    uint32_t got = 0;
    uint16_t error = DosRead(f.handle, f.buffer, f.size, &got);
    f.pos = 0;
    f.end = static_cast<BufferIndex>(error == 0 && got <= f.size ? got : 0);
    if (error != 0) SetIOResult(error);
    if (f.end == 0) {
      f.lf_pending = false;
      if (f.rule == kLinesDetect) f.rule = kLinesDos;
      return false;
    }
    f.fetched += f.end;
    // Whether the block is known to hold no line end at all, as a line of
    // NULs or of any bytes but the three may go on for gigabytes: then no
    // pass looks for them again.
    bool none = false;
    if (f.rule == kLinesDetect) {
      const uint32_t at = FindFirstLineEnd(f.buffer, 0, f.end);
      if (at < f.end) f.rule = f.buffer[at] == kLf ? kLinesUnix : kLinesDos;
      none = at == f.end;
    }
    if (f.rule == kLinesDos && NoteLoneLfs(f)) none = true;
    if (f.lf_pending) {
      f.lf_pending = false;
      if (f.buffer[0] == kLf) f.pos = 1;
    }
    if (f.pos == f.end) continue;
    if (kFileLineEnds && f.size >= kLineEndsFrom) {
      if constexpr (kFileLineEnds) {
        if (none) {
          f.ends.at[0] = kPastAny;
          f.stop = f.end;
        } else {
          f.stop =
              static_cast<BufferIndex>(FindLineEnds(f.buffer, f.end, LineMark(f.rule), f.ends.at));
        }
      }
      f.next_end = 0;
      f.ends_known = true;
    }
    return true;
  }
}

void Flush(TextFile& f) {
  if (f.pos == 0) return;
  uint32_t written = 0;
  uint16_t error = DosWrite(f.handle, f.buffer, f.pos, &written);
  if (error == 0 && written < f.pos) error = kDosDiskFull;
  if (error != 0) SetIOResult(error);
  f.pos = 0;
}

// Appends bytes, writing out each block that they fill.
void Put(TextFile& f, const uint8_t* bytes, uint32_t count) {
  if (f.mode != kFileWriting) return;
  while (count > 0) {
    const uint32_t room = f.size - f.pos;
    const uint32_t n = count < room ? count : room;
    __builtin_memcpy(f.buffer + f.pos, bytes, n);
    f.pos = static_cast<BufferIndex>(f.pos + n);
    bytes += n;
    count -= n;
    if (f.pos == f.size) Flush(f);
  }
}

// WriteEscapedBytes, inline in the interactive program's way of a line.
[[gnu::always_inline]] inline void PutEscaped(TextFile& f, const uint8_t* bytes, uint32_t n,
                                              Escaping escaping) {
  if (escaping == kEscapeNone) {
    Put(f, bytes, n);
    return;
  }
  // In pieces that fit a small buffer.
  constexpr uint32_t kPiece = 32;
  uint8_t escaped[EscapedMost(kPiece)];
  bool outside = false;
  for (uint32_t i = 0; i < n; i += kPiece) {
    const uint32_t piece = n - i < kPiece ? n - i : kPiece;
    uint8_t* end = WriteEscaped(escaped, bytes + i, piece, escaping, &outside);
    Put(f, escaped, static_cast<uint32_t>(end - escaped));
  }
  uint8_t* end = EndEscaped(escaped, &outside);
  Put(f, escaped, static_cast<uint32_t>(end - escaped));
}

// ---- Taking a line ------------------------------------------------------------

// The place of the next line end in the block at or after f.pos, or f.end.
uint32_t NextLineEnd(const TextFile& f) {
  if constexpr (kFileLineEnds) {
    if (f.ends_known) {
      const uint32_t at = f.ends.at[f.next_end];
      return at < f.end ? at : f.end;
    }
  }
  return FindLineEnd(f.buffer, f.pos, f.end, LineMark(f.rule));
}

constexpr uint8_t kHeldCr = kCr;

// NextLineRun, inline in each of its two callers: the interactive
// program's TakeLine is then as small as a loop of its own.
[[gnu::always_inline]] inline bool TakeRun(TextFile& f, LineRuns& runs, const uint8_t** run,
                                           uint32_t* n) {
  while (!runs.ended) {
    if (f.pos == f.end && !Refill(f)) {
      runs.ended = true;  // the end of the file, or a failure
      break;
    }
    const uint32_t from = f.pos;
    const uint32_t at = NextLineEnd(f);
    if (runs.cr_held) {
      runs.cr_held = false;
      if (at != from || f.buffer[at] != kLf) {  // the CR was the line's
        *run = &kHeldCr;
        *n = 1;
        return true;
      }
    }
    // Under kLinesUnix a CR right before the LF is part of the line end;
    // one last in the block is held until the next shows whether an LF
    // follows it.
    uint32_t length = at - from;
    const bool cr_last = f.rule == kLinesUnix && length > 0 && f.buffer[at - 1] == kCr;
    f.pos = static_cast<BufferIndex>(at);
    if (at == f.end) {
      if (cr_last) {
        length--;
        runs.cr_held = true;
      }
    } else {
      if (cr_last && f.buffer[at] == kLf) length--;
      f.pos = static_cast<BufferIndex>(PastLineEnd(f.buffer, at, f.end, &f.lf_pending));
      if (f.pos != at) f.next_end++;
      runs.ended = true;
    }
    if (length > 0) {
      *run = f.buffer + from;
      *n = length;
      return true;
    }
  }
  if (!runs.cr_held) return false;
  runs.cr_held = false;  // the file ended behind it: the line's
  *run = &kHeldCr;
  *n = 1;
  return true;
}

// Takes the line at f.pos, which may go on over blocks: its first 255
// characters go to text, the line end is passed; returns the length kept.
// A longer line counts in cut_lines.  The count of the line's bytes is
// 64 bits wide: a line of 4 GiB is as cut as one of 256 bytes.
uint8_t TakeLine(TextFile& f, uint8_t* text) {
  uint64_t taken = 0;
  LineRuns runs;
  const uint8_t* run = nullptr;
  uint32_t n = 0;
  while (TakeRun(f, runs, &run, &n)) {
    if (taken < kMaxLine) {
      const uint32_t room = static_cast<uint32_t>(kMaxLine - taken);
      __builtin_memcpy(text + taken, run, n < room ? n : room);
    }
    taken += n;
  }
  if (taken > kMaxLine) {
    f.cut_lines++;
    return kMaxLine;
  }
  return static_cast<uint8_t>(taken);
}

// ---- Converting lines -----------------------------------------------------------

// The line's text of n bytes at from, escaped or not, into the output's
// buffer, as moves of kWidth bytes.
template <unsigned kWidth, Escaping kEscaping>
[[gnu::always_inline]] inline uint8_t* PutText(uint8_t* to, const uint8_t* from, uint32_t n) {
  if constexpr (kEscaping == kEscapeNone) {
    return line_scan_detail::MoveLine<kWidth>(to, from, n);
  } else {
    return EscapeLine<kWidth, kEscaping>(to, from, n);
  }
}

// The longest line that a run of lines converts: a longer one has few line
// ends to gain by, and goes a vector at a time (EscapeLine).
constexpr uint32_t kRunLongest = 128;

// A run goes on past a window while there is a quote for each
// kRunQuotesEach lines or fewer, once it has taken kRunSample lines.
constexpr uint32_t kRunQuotesEach = 8;
constexpr uint32_t kRunSample = 32;

// Moves the kBytes - kAt bytes at from + kAt to to + kAt, a vector at a
// time, with no loop.
template <unsigned kWidth, uint32_t kBytes, uint32_t kAt = 0>
[[gnu::always_inline]] inline void MoveBytes(uint8_t* to, const uint8_t* from) {
  using Bytes = typename line_scan_detail::Unit<kWidth>::Type;
  *reinterpret_cast<Bytes*>(to + kAt) = *reinterpret_cast<const Bytes*>(from + kAt);
  if constexpr (kAt + kWidth < kBytes) MoveBytes<kWidth, kBytes, kAt + kWidth>(to, from);
}

// Under the DOS rule, escaped, with short affixes (each fits one move):
// the lines at *pos of the block b, whose line ends are at ends, for as
// long as each is no longer than kRunLongest, ends before last and holds
// no byte to escape but quotes; no more than lines_most, and no more once
// the output passes to_last.  The bytes where the copy stops, a quote or a
// line end, are found a window at a time (FindRunStops); each is then one
// copy of a fixed length and stores picked with no test (doubling a quote
// and ending a line store vectors alike), so that whether a line holds a
// quote is no branch.  Returns the lines converted and leaves *pos and *to
// as they would leave them; *pays turns false where too few lines hold a
// quote for a run to pay.
template <unsigned kWidth, Escaping kEscaping>
[[gnu::always_inline]] inline uint32_t ConvertQuotedRun(
    const uint8_t* b, const uint32_t* ends, uint32_t last, uint32_t* pos, uint8_t** to,
    uint8_t* to_last, uint32_t lines_most,
    const typename line_scan_detail::Unit<kWidth>::Type& head, uint32_t head_length,
    const typename line_scan_detail::Unit<kWidth>::Type& tail, uint32_t tail_length, bool* pays) {
  using Bytes = typename line_scan_detail::Unit<kWidth>::Type;
  constexpr uint8_t kQuote = kEscaping == kEscapePpl ? kPplQuote : kPascalQuote;
  uint32_t q = *pos;  // the next byte to copy
  // The next line end: an entry of ends behind one of a line taken (or
  // the first), so that it is one of the block or the mark past them all.
  const uint32_t* next = ends;
  if (*next - q > kRunLongest || *next >= last) return 0;
  const uint32_t* const next_most = ends + lines_most;
  // What a stop writes, by whether it ends a line: a doubled quote, or the
  // suffix and the next line's prefix.
  const Bytes ending[2] = {Bytes{} + static_cast<char>(kQuote), tail};
  const uint32_t ending_length[2] = {2, tail_length};
  const uint32_t head_after[2] = {0, head_length};
  constexpr uint32_t kWindow = 2048;
  uint32_t places[kWindow + kEndsSlack];
  uint8_t* out = *to;      // where the next byte goes
  uint8_t* line_to = out;  // where the prefix of the line being converted goes
  uint32_t quotes = 0;
  *reinterpret_cast<Bytes*>(out) = head;
  out += head_length;
  // The first window small, as a run may stop soon (at a long line), and
  // each next one twice as large, for fewer ends of windows.
  uint32_t window = 256;
  while (q < last) {
    const uint32_t window_end = last - q < window ? last : q + window;
    window = window < kWindow ? 2 * window : kWindow;
    FindRunStops<kWidth, kEscaping>(b + q, window_end - q, q, places);
    for (const uint32_t* at = places;; at++) {
      const uint32_t p = *at;
      const uint8_t c = b[p];
      const uint32_t ends_line = c == kCr;
      // A byte to escape that is no quote, or the end of the window.  As
      // one test: a test of each would be a branch on whether the stop is
      // a quote.
      if (((c != kQuote) & (ends_line ^ 1)) | (p == window_end)) [[unlikely]] {
        if (p != window_end || p == last) {
          q = last;  // the line goes the other way
          break;
        }
        // Where few lines hold a quote, a line at a time costs less: the
        // test of whether one does is then rightly foreseen.
        const uint32_t lines = static_cast<uint32_t>(next - ends);
        if (lines >= kRunSample && quotes * kRunQuotesEach < lines) {
          *pays = false;
          q = last;
          break;
        }
        // The line goes on in the next window, which starts behind the LF
        // of a CR that ends this one.
        if (q < p) {
          MoveBytes<kWidth, kRunLongest>(out, b + q);
          out += p - q;
          q = p;
        }
        break;
      }
      MoveBytes<kWidth, kRunLongest>(out, b + q);
      out += p - q;
      *reinterpret_cast<Bytes*>(out) = ending[ends_line];
      out += ending_length[ends_line];
      quotes += ends_line ^ 1;
      q = p + 1 + (ends_line & (b[p + 1] == kLf));
      line_to = ends_line ? out : line_to;
      next += ends_line;
      // No test of whether the stop ended a line: behind a quote each part
      // stays false, as the line it is in was let in.
      if ((next == next_most) | (line_to > to_last) | (*next - q > kRunLongest)) [[unlikely]] {
        q = last;  // no more
        break;
      }
      *reinterpret_cast<Bytes*>(out) = head;
      out += head_after[ends_line];
    }
  }
  const uint32_t lines = static_cast<uint32_t>(next - ends);
  if (lines > 0) *pos = PastLineEnd<LineEndKnown::kDosWithAByteBehind>(b, next[-1], 0, nullptr);
  *to = line_to;
  return lines;
}

// Escaped lines of the DOS rule go by the places of their bytes to escape
// where the first kLinesSampled lines ahead take no more than kShortLines
// bytes each on the average; few lines hold such a byte where there is one
// for more than kFewEach lines.
constexpr uint32_t kLinesSampled = 16;
constexpr uint32_t kShortLines = 64;
constexpr uint32_t kFewEach = 8;

// The lines of the block whose end is known, lies before its first Ctrl-Z
// and has a byte behind it, for as long as the output's buffer has room
// for a whole line and its moves: one copy of a known length each, in one
// loop.  Returns the lines converted.  A line longer than 255 characters
// is cut to them here with kCut (the interactive program, --raw, --cut),
// the loop stopping after it so that the caller knows its number; else the
// loop stops before it, for the way that writes it whole.
// With short affixes (kShort: each fits one move), the prefix and the
// suffix with CR LF stay in registers, a store each.
template <unsigned kWidth, Escaping kEscaping, LineRule kRule, bool kShort, bool kCut>
[[gnu::always_inline]] inline uint32_t ConvertKnownLines(TextFile& in, TextFile& out,
                                                         const Conversion& c, uint32_t most) {
  if constexpr (kFileLineEnds) {
    using Bytes = typename line_scan_detail::Unit<kWidth>::Type;
    // Locals, as the stores of bytes could otherwise change any field.
    const uint8_t* const b = in.buffer;
    const uint32_t end = in.end;
    const uint32_t last = in.stop < end - 1u ? in.stop : end - 1u;
    const uint32_t* at = in.ends.at + in.next_end;
    // No more than most lines, nor than a block holds.
    const uint32_t* const at_last = at + (most < kFileBufferSize ? most : kFileBufferSize);
    uint8_t* to = out.buffer + out.pos;
    uint8_t* const to_last = out.buffer + (out.size - c.room);  // out.size > c.room
    const uint32_t head_length = c.head_length, tail_length = c.tail_length;
    const Bytes head = *reinterpret_cast<const Bytes*>(c.head);
    const Bytes tail = *reinterpret_cast<const Bytes*>(c.tail);
    uint32_t pos = in.pos;
    bool lf_pending = false;  // never set: each line end here has a byte behind it
    bool cut = false;
    // Pascal's escaped lines of the DOS rule: the places of the bytes they escape,
    // found once a block (the first time this loop takes lines of it), so
    // that a line with none costs what a line costs unescaped; unless the
    // lines are long, with few line ends to gain by: then each line looks
    // for its own (EscapeLine).
    constexpr bool kPlaces = kEscaping == kEscapePascal && kRule == kLinesDos;
    const uint32_t* escaped = nullptr;
    if constexpr (kPlaces) {
      if (!in.escaped.known) {
        in.escaped.known = true;
        in.escaped.next = 0;
        in.escaped.at[0] = in.escaped.at[1] = kPastAny;
        in.escaped.by = kEscapedByLine;
        const uint32_t* const ahead = in.ends.at + in.next_end;
        uint32_t k = 0;
        while (k < kLinesSampled && ahead[k] < last) k++;
        if (k > 0 && ahead[k - 1] - pos <= k * kShortLines) {
          uint32_t crs = 0;
          const uint32_t places =
              FindEscapedPlaces<kWidth, kEscaping>(b + pos, last - pos, pos, in.escaped.at, &crs);
          in.escaped.by = places * kFewEach < crs ? kEscapedByFewPlaces : kEscapedByPlaces;
        }
      }
      escaped = in.escaped.at + in.escaped.next;
      while (*escaped < pos) escaped++;
    }
    const bool by_places = kPlaces && in.escaped.by != kEscapedByLine;
    const bool few = kPlaces && in.escaped.by == kEscapedByFewPlaces;
    // The line at pos, to t; the end of what it wrote, or null when its end
    // lies past last, or it is longer than kMaxLine and not cut here.
    auto line = [&](uint8_t * t) __attribute__((always_inline))->uint8_t* {
      const uint32_t stop = *at;
      if (stop >= last) return nullptr;
      uint32_t n = TextBefore(b, pos, stop, kRule);
      if (n > kMaxLine) [[unlikely]] {
        // Without kCut, a longer line goes the way that writes it whole.
        if constexpr (!kCut) return nullptr;
        n = kMaxLine;
        cut = true;
      }
      if (kShort) {
        *reinterpret_cast<Bytes*>(t) = head;
        t += head_length;
      } else {
        t = Move<kWidth>(t, c.head, head_length);
      }
      if (by_places) {
        t = EscapeKnownLine<kWidth, kEscaping>(t, b, pos, n, stop, &escaped, few);
      } else {
        t = PutText<kWidth, kEscaping>(t, b + pos, n);
      }
      if (kShort) {
        *reinterpret_cast<Bytes*>(t) = tail;
        t += tail_length;
      } else {
        t = Move<kWidth>(t, c.tail, tail_length);
      }
      constexpr LineEndKnown kKnown = kRule == kLinesUnix ? LineEndKnown::kUnixWithAByteBehind
                                                          : LineEndKnown::kDosWithAByteBehind;
      pos = PastLineEnd<kKnown>(b, stop, end, &lf_pending);
      at++;
      if (kCut && cut) [[unlikely]]
        in.cut_lines++;
      return t;
    };
    // PPL's escaped lines of the DOS rule go in runs where they can: their
    // quotes come in pairs, which the runs take at the cost of a line end.
    constexpr bool kRuns = kEscaping == kEscapePpl && kRule == kLinesDos && kShort;
    bool runs_pay = true;  // until a run finds too few quotes
    bool more = true;      // no line left for the other way yet
    while (more && at < at_last) {
      while (at < at_last && to <= to_last) {
        if constexpr (kRuns) {
          if (runs_pay) {
            at += ConvertQuotedRun<kWidth, kEscaping>(b, at, last, &pos, &to, to_last,
                                                      static_cast<uint32_t>(at_last - at), head,
                                                      head_length, tail, tail_length, &runs_pay);
            if (at == at_last || to > to_last) break;
          }
        }
        uint8_t* const next = line(to);
        if (next == nullptr) {
          more = false;
          break;
        }
        to = next;
        if (cut) break;
      }
      if (!more || cut || at == at_last) break;
      // The output's buffer has no room left for the longest line: the
      // next goes through a buffer of its own, and then to the output,
      // which writes out the block it fills.
      uint8_t staging[kMaxLine + EscapedMost(kMaxLine) + kMaxLine + 2 + 3 * kScanSlack];
      uint8_t* const staged = line(staging);
      if (staged == nullptr) break;
      out.pos = static_cast<BufferIndex>(to - out.buffer);
      Put(out, staging, static_cast<uint32_t>(staged - staging));
      to = out.buffer + out.pos;
      if (cut || IOFailurePending()) break;
    }
    const uint32_t done = static_cast<uint32_t>(at - (in.ends.at + in.next_end));
    in.pos = static_cast<BufferIndex>(pos);
    in.next_end = static_cast<uint32_t>(at - in.ends.at);
    if constexpr (kPlaces) in.escaped.next = static_cast<uint32_t>(escaped - in.escaped.at);
    out.pos = static_cast<BufferIndex>(to - out.buffer);
    return done;
  }
  return 0;
}

template <unsigned kWidth, Escaping kEscaping, bool kCut>
[[gnu::always_inline]] inline uint32_t ConvertKnownLinesOf(TextFile& in, TextFile& out,
                                                           const Conversion& c, uint32_t most) {
  const bool short_affixes = c.head_length <= kWidth && c.tail_length <= kWidth;
  if (in.rule == kLinesUnix) {
    return short_affixes
               ? ConvertKnownLines<kWidth, kEscaping, kLinesUnix, true, kCut>(in, out, c, most)
               : ConvertKnownLines<kWidth, kEscaping, kLinesUnix, false, kCut>(in, out, c, most);
  }
  return short_affixes
             ? ConvertKnownLines<kWidth, kEscaping, kLinesDos, true, kCut>(in, out, c, most)
             : ConvertKnownLines<kWidth, kEscaping, kLinesDos, false, kCut>(in, out, c, most);
}

template <unsigned kWidth, bool kCut>
[[gnu::always_inline]] inline uint32_t ConvertKnownLinesWith(TextFile& in, TextFile& out,
                                                             const Conversion& c, uint32_t most) {
  switch (c.escaping) {
    case kEscapePpl:
      return ConvertKnownLinesOf<kWidth, kEscapePpl, kCut>(in, out, c, most);
    case kEscapePascal:
      return ConvertKnownLinesOf<kWidth, kEscapePascal, kCut>(in, out, c, most);
    default:
      return ConvertKnownLinesOf<kWidth, kEscapeNone, kCut>(in, out, c, most);
  }
}

template <bool kCut>
[[gnu::noinline]] uint32_t ConvertKnownLines16(TextFile& in, TextFile& out, const Conversion& c,
                                               uint32_t most) {
  return ConvertKnownLinesWith<16, kCut>(in, out, c, most);
}

#if defined(__x86_64__)
template <bool kCut>
[[gnu::noinline, gnu::target("avx2")]] uint32_t ConvertKnownLines32(TextFile& in, TextFile& out,
                                                                    const Conversion& c,
                                                                    uint32_t most) {
  return ConvertKnownLinesWith<32, kCut>(in, out, c, most);
}
#endif

// The way of a conversion's line for this processor, chosen on the first call.
using ConvertKnownLinesFunction = uint32_t (*)(TextFile&, TextFile&, const Conversion&, uint32_t);

template <bool kCut>
ConvertKnownLinesFunction ChooseConvertKnownLines() {
#if defined(__x86_64__)
  if (VectorWidth() == 32) return ConvertKnownLines32<kCut>;
#endif
  return ConvertKnownLines16<kCut>;
}

// One line of a conversion by the way that takes any line: into a string
// first, then to the output through its buffer.  False when a failure is
// pending, with nothing written for the line; *cut tells whether it was.
bool ConvertOneLine(TextFile& in, TextFile& out, const Conversion& c, bool* cut) {
  uint8_t text[kMaxLine];
  const uint64_t cut_before = in.cut_lines;
  const uint8_t n = TakeLine(in, text);
  if (IOFailurePending()) return false;
  *cut = in.cut_lines != cut_before;
  Put(out, c.head, c.head_length);
  PutEscaped(out, text, n, c.escaping);
  Put(out, c.tail, c.tail_length);
  return true;
}

// Under a change of character set, how many of the next lines of the
// block, at most `most`, hold no byte of 80h or above: those the bulk loop
// may take.
uint32_t PlainLinesAhead(const TextFile& in, const WholeLines& whole, uint32_t most) {
  if (whole.recoding == kRecodeNone) return most;
  uint32_t n = 0;
  if constexpr (kFileLineEnds) {
    const uint32_t high = FindHighByte(in.buffer, in.pos, in.stop);
    const uint32_t* const at = in.ends.at + in.next_end;
    while (n < most && at[n] < high) n++;
  }
  return n;
}

// The next lines, at most `most`: by the bulk loop where it takes them,
// else one at a time by the way that takes any line, that of the
// interactive program or, kWhole, lindra-batch's ConvertWholeLine.
template <bool kWhole>
uint32_t ConvertLinesBy(TextFile& in, TextFile& out, const Conversion& c, WholeLines* whole,
                        uint32_t most) {
  uint32_t done = 0;
  while (done < most) {
    if (AtEndOfFile(in) || IOFailurePending()) break;
    if (kFileLineEnds && in.ends_known && out.mode == kFileWriting && out.size > c.room) {
      // The interactive program's way cuts a long line in the bulk loop;
      // lindra-batch's whole lines take it the other way.
      static const ConvertKnownLinesFunction convert = ChooseConvertKnownLines<!kWhole>();
      uint32_t fast = most - done;
      if constexpr (kWhole) fast = PlainLinesAhead(in, *whole, fast);
      // None for a line that ends with the block, or behind its first
      // Ctrl-Z, or one that the output's buffer has no room for, or (kWhole)
      // a long one: it goes the other way, which fills the buffer and writes
      // it out.
      const uint64_t cut_before = in.cut_lines;
      const uint32_t n = fast > 0 ? convert(in, out, c, fast) : 0;
      done += n;
      // Right after a cut line, so that the caller knows its number.
      if (in.cut_lines != cut_before) break;
      if (n > 0) continue;
    }
    bool cut = false;
    if constexpr (kWhole) {
      if (!ConvertWholeLine(in, out, c, *whole, &cut)) break;
    } else {
      if (!ConvertOneLine(in, out, c, &cut)) break;
    }
    done++;
    if (cut) break;
  }
  return done;
}

// A file with nothing read or written yet, not open.
void Reset(TextFile& f, LineRule rule, BufferIndex size) {
  f.size = size;
  f.pos = 0;
  f.end = 0;
  f.rule = rule;
  f.lf_pending = false;
  f.ends_known = false;
  if constexpr (kFileLineEnds) f.escaped.known = false;
  f.cut_lines = 0;
  f.fetched = 0;
  f.notes = ReadNotes();
  f.notes.ended = rule != kLinesDos;
  f.mode = kFileClosed;
}

void Open(TextFile& f, const String& name, FileMode mode, LineRule rule, BufferIndex size) {
  f.name = name;
  Reset(f, rule, size);
  uint16_t error = mode == kFileReading ? DosOpen(name.text, name.length, &f.handle)
                                        : DosCreate(name.text, name.length, &f.handle);
  if (error != 0) {
    SetIOResult(error);
    return;
  }
  f.mode = mode;
}

}  // namespace

void OpenForReading(TextFile& f, const String& name, LineRule rule, BufferIndex size) {
  Open(f, name, kFileReading, rule, size);
}

void CreateForWriting(TextFile& f, const String& name, BufferIndex size) {
  Open(f, name, kFileWriting, kLinesDos, size);
}

void UseHandle(TextFile& f, uint16_t handle, FileMode mode, LineRule rule, BufferIndex size) {
  f.name.length = 0;
  Reset(f, rule, size);
  f.handle = handle;
  f.mode = mode;
}

bool AtEndOfFileRefilling(TextFile& f) {
  if (f.mode != kFileReading) return true;
  if (f.pos == f.end && !Refill(f)) return true;
  return f.buffer[f.pos] == kCtrlZ;
}

void ReadLineFrom(TextFile& f, String& s) {
  s.length = 0;
  if (f.mode != kFileReading) return;
  s.length = TakeLine(f, s.text);
}

void WriteTo(TextFile& f, const String& s) { Put(f, s.text, s.length); }

void EndLineTo(TextFile& f) {
  static constexpr uint8_t kLineEnd[] = {kCr, kLf};
  Put(f, kLineEnd, sizeof kLineEnd);
}

bool NextLineRun(TextFile& f, LineRuns& runs, const uint8_t** run, uint32_t* n) {
  return TakeRun(f, runs, run, n);
}

void WriteBytes(TextFile& f, const uint8_t* bytes, uint32_t n) { Put(f, bytes, n); }

void WriteEscapedBytes(TextFile& f, const uint8_t* bytes, uint32_t n, Escaping escaping) {
  PutEscaped(f, bytes, n, escaping);
}

void SetConversion(Conversion& c, const String& prefix, const String& suffix, Escaping escaping) {
  c.escaping = escaping;
  c.head_length = prefix.length;
  __builtin_memcpy(c.head, prefix.text, prefix.length);
  c.tail_length = static_cast<uint16_t>(suffix.length + 2);
  __builtin_memcpy(c.tail, suffix.text, suffix.length);
  c.tail[suffix.length] = kCr;
  c.tail[suffix.length + 1] = kLf;
  const uint32_t text = escaping == kEscapeNone ? kMaxLine : EscapedMost(kMaxLine);
  c.room = c.head_length + text + c.tail_length + 3 * kScanSlack;
}

uint32_t ConvertLines(TextFile& in, TextFile& out, const Conversion& c, uint32_t most) {
  return ConvertLinesBy<false>(in, out, c, nullptr, most);
}

uint32_t ConvertWholeLines(TextFile& in, TextFile& out, const Conversion& c, WholeLines& whole,
                           uint32_t most) {
  return ConvertLinesBy<true>(in, out, c, &whole, most);
}

void CloseFile(TextFile& f) {
  if (f.mode == kFileClosed) return;
  if (f.mode == kFileWriting) Flush(f);
  uint16_t error = DosClose(f.handle);
  if (error != 0) SetIOResult(error);
  f.mode = kFileClosed;
}
